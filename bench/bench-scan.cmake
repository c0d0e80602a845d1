# One full scan of a demo tree (search, separation, sizes) in a child process against `find`
# and `fdfind` of the same tree, with the scanning process's peak memory and the oracle's figures.
if(TARGET purgo-scan-demo)
  add_executable(purgo_bench_scan scan_bench.cpp)
  target_link_libraries(purgo_bench_scan PRIVATE purgo_tools_scan_demo purgo_tools_demo_root Qt6::Core)
  target_include_directories(purgo_bench_scan PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(purgo_bench_scan PRIVATE ${PURGO_WARNINGS})
  target_compile_definitions(purgo_bench_scan PRIVATE
    PURGO_SCAN_DEMO_TOOL="$<TARGET_FILE:purgo-scan-demo>"
    PURGO_SCAN_BUNDLE_DIR="${PURGO_BUNDLE_DIR}")
  add_dependencies(purgo_bench_scan purgo-scan-demo)
endif()
