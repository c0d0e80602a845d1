# Dependency model: the model of a demo tree (bundle tree, dependency items and lists) against
# plain path containers, and the search of domain names inside file names.
add_executable(purgo_bench_model model_bench.cpp)
target_link_libraries(purgo_bench_model PRIVATE purgo_engine_apps_model purgo_tools_demo_root)
target_compile_options(purgo_bench_model PRIVATE ${PURGO_WARNINGS})
