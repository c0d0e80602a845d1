# The application search of a full scan over a demo tree against `find` over the same scopes.
add_executable(purgo_bench_searchers searchers_bench.cpp)
target_link_libraries(purgo_bench_searchers PRIVATE purgo_engine_apps purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_searchers PRIVATE ${PURGO_WARNINGS})
