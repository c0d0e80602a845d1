# Purgo's launch on the demo tree of `./run.sh`, a normal start on a display (an Xvfb of its own), to
# the first frame where every row on screen shows its size, against the headless scan tool as a
# whole process on the same tree, both in child processes.
if(TARGET purgo-scan-demo AND TARGET purgo-demo-root AND TARGET Purgo)
  add_executable(purgo_bench_launch launch_bench.cpp)
  target_link_libraries(purgo_bench_launch PRIVATE Qt6::Core)
  target_include_directories(purgo_bench_launch PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(purgo_bench_launch PRIVATE ${PURGO_WARNINGS})
  target_compile_definitions(purgo_bench_launch PRIVATE
    PURGO_BENCH_SCAN_DEMO_TOOL="$<TARGET_FILE:purgo-scan-demo>"
    PURGO_BENCH_DEMO_ROOT_TOOL="$<TARGET_FILE:purgo-demo-root>"
    PURGO_BENCH_BUNDLE_DIR="${PURGO_BUNDLE_DIR}")
  add_dependencies(purgo_bench_launch purgo-scan-demo purgo-demo-root Purgo)
endif()
