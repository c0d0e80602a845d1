# Knowledge-base store: decoding enciphered data files.
add_executable(purgo_bench_kbstore kbstore_bench.cpp)
target_link_libraries(purgo_bench_kbstore PRIVATE purgo_engine_kb_store benchmark::benchmark)
target_compile_options(purgo_bench_kbstore PRIVATE ${PURGO_WARNINGS})
