# Knowledge base: loading a large enciphered rule file and record look-ups.
add_executable(purgo_bench_kb kb_bench.cpp)
target_link_libraries(purgo_bench_kb PRIVATE purgo_engine_kb_core)
target_compile_options(purgo_bench_kb PRIVATE ${PURGO_WARNINGS})
