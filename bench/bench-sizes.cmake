# Folder sizes: the list's folder measurement (with and without a file tree), the plain-path
# measurement and the light calculator against `du -s` of the same folders in the same run.
add_executable(purgo_bench_sizes sizes_bench.cpp)
target_link_libraries(purgo_bench_sizes PRIVATE purgo_engine_leftovers_engine purgo_engine_files purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_sizes PRIVATE ${PURGO_WARNINGS})
