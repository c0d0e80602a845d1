# Idle processor time: Purgo shown on the demo tree's applications screen (and on Remaining
# Files) over 10 s against a plain Qt window doing nothing over the same time, in the same run.
add_executable(purgo_bench_idle idle_bench.cpp)
target_link_libraries(purgo_bench_idle PRIVATE purgo_demo_root Qt6::Widgets)
target_compile_definitions(purgo_bench_idle PRIVATE PURGO_BUNDLE_PATH="${PURGO_BUNDLE_DIR}")
target_compile_options(purgo_bench_idle PRIVATE ${PURGO_WARNINGS})
add_dependencies(purgo_bench_idle Purgo)
