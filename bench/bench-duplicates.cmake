# The separation engine's duplicate removal on 10,000 folders against the pairwise form of the
# same rule, in one run.
add_executable(purgo_bench_duplicates duplicates_bench.cpp)
target_link_libraries(purgo_bench_duplicates PRIVATE purgo_engine_leftovers_separation Qt6::Core)
target_compile_options(purgo_bench_duplicates PRIVATE ${PURGO_WARNINGS})
