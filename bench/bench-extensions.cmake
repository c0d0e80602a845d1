# Extensions: the container's sequential refresh of every group on a tree of 1,000 applications
# against the same walks and property-list reads done plainly, and 50,000 items added to one
# group from three threads and sorted against a vector and std::sort, in the same run.
add_executable(purgo_bench_extensions extensions_bench.cpp)
target_link_libraries(purgo_bench_extensions PRIVATE purgo_engine_extensions_scanners purgo_engine_extensions_model Qt6::Core)
target_compile_options(purgo_bench_extensions PRIVATE ${PURGO_WARNINGS})
