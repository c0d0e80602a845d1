# Idle processor time: Purgo shown on each screen of the demo tree that plays a looping
# illustration, over 10 s each, against a plain Qt window doing nothing over the same time.
add_executable(purgo_bench_idle idle_bench.cpp)
target_link_libraries(purgo_bench_idle PRIVATE purgo_tools_demo_root Qt6::Widgets)
target_compile_definitions(purgo_bench_idle PRIVATE PURGO_BUNDLE_PATH="${PURGO_BUNDLE_DIR}")
target_compile_options(purgo_bench_idle PRIVATE ${PURGO_WARNINGS})
add_dependencies(purgo_bench_idle Purgo)
