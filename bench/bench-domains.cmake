# Knowledge-base vocabulary: prefix-tree queries of the skip lists.
add_executable(purgo_bench_domains domains_bench.cpp)
target_link_libraries(purgo_bench_domains PRIVATE purgo_engine_kb_domains benchmark::benchmark)
target_compile_options(purgo_bench_domains PRIVATE ${PURGO_WARNINGS})
