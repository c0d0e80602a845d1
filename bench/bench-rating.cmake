# Rating statistics: recording events, the snapshot of all lists and the display script on it.
add_executable(purgo_bench_rating rating_bench.cpp)
target_link_libraries(purgo_bench_rating PRIVATE purgo_engine_promotion_rating)
target_compile_options(purgo_bench_rating PRIVATE ${PURGO_WARNINGS})
