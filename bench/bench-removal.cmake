# Unified remover: 10,000 small files and 5 folders of 10,000 files, to the Trash and permanently,
# against rename(2) into the Trash folder and `rm -rf` over the same items in the same run.
add_executable(purgo_bench_removal removal_bench.cpp)
target_link_libraries(purgo_bench_removal PRIVATE purgo_engine_removal_engine Qt6::Core)
target_compile_options(purgo_bench_removal PRIVATE ${PURGO_WARNINGS})
