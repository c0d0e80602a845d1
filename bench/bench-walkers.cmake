# Folder walkers: file items over a demo tree against the raw walk of `find` in the same run.
add_executable(purgo_bench_walkers walkers_bench.cpp)
target_link_libraries(purgo_bench_walkers PRIVATE purgo_engine_files purgo_engine_kb_domains purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_walkers PRIVATE ${PURGO_WARNINGS})
