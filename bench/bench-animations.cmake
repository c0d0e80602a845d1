# Empty-screen scenes: the remains scene played frame by frame (evaluated and painted) against
# painting the same layers without animations, in the same run.
add_executable(purgo_bench_animations animations_bench.cpp)
target_link_libraries(purgo_bench_animations PRIVATE purgo_toolkit_animations Qt6::Widgets)
target_compile_definitions(purgo_bench_animations PRIVATE PURGO_BUNDLE_PATH="${PURGO_BUNDLE_DIR}")
target_compile_options(purgo_bench_animations PRIVATE ${PURGO_WARNINGS})
