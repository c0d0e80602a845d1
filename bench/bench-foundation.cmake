# Foundation package: time-limited calls and guarded runs.
add_executable(purgo_bench_foundation foundation_bench.cpp)
target_link_libraries(purgo_bench_foundation PRIVATE purgo_foundation_guard benchmark::benchmark)
target_compile_options(purgo_bench_foundation PRIVATE ${PURGO_WARNINGS})
