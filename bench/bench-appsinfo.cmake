# The apps-info table: loading a large table, look-ups, and concurrent loads, each against a
# baseline measured in the same run.
add_executable(purgo_bench_appsinfo appsinfo_bench.cpp)
target_link_libraries(purgo_bench_appsinfo PRIVATE purgo_engine_details_core purgo_engine_kb_store Qt6::Core)
target_compile_options(purgo_bench_appsinfo PRIVATE ${PURGO_WARNINGS})
