# Update checks: version comparisons against comparing pre-split number lists, and publication
# dates read with one kept set of formatters against formatters made for every text.
add_executable(purgo_bench_versions versions_bench.cpp)
target_link_libraries(purgo_bench_versions PRIVATE purgo_engine_updates_core benchmark::benchmark Qt6::Core)
target_compile_options(purgo_bench_versions PRIVATE ${PURGO_WARNINGS})
