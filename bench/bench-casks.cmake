# The real-data measure: real applications' facts laid out as a disk, half deleted, scanned by the
# program's own applications list in child processes (purgo-scan-demo) and judged: the five
# figures, the misses and wrong files by kind, and whether runs under random hash seeds and on one
# processor gave the same lists.
if(TARGET purgo-scan-demo)
  add_executable(purgo_bench_casks casks_bench.cpp)
  target_link_libraries(purgo_bench_casks PRIVATE purgo_tools_scan_demo purgo_tools_demo_root Qt6::Core)
  target_include_directories(purgo_bench_casks PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(purgo_bench_casks PRIVATE ${PURGO_WARNINGS})
  target_compile_definitions(purgo_bench_casks PRIVATE
    PURGO_SCAN_DEMO_TOOL="$<TARGET_FILE:purgo-scan-demo>"
    PURGO_SCAN_BUNDLE_DIR="${PURGO_BUNDLE_DIR}"
    PURGO_CASK_FIXTURE="${PROJECT_SOURCE_DIR}/tools/demo-root/data/cask-facts.json")
  add_dependencies(purgo_bench_casks purgo-scan-demo)
endif()
