# Text tables: member calls with a downloaded localisation of twelve tables installed, against
# plain hash look-ups of the same keys in the same run.
add_executable(purgo_bench_texts texts_bench.cpp)
target_link_libraries(purgo_bench_texts PRIVATE purgo_engine_texts benchmark::benchmark Qt6::Core)
target_compile_options(purgo_bench_texts PRIVATE ${PURGO_WARNINGS})
