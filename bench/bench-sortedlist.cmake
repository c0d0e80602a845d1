# The applications list's sectioned tree: the sorted list builder on 2,000 entries for every sort
# and both separation switches against grouping the same entries by a precomputed title.
add_executable(purgo_bench_sortedlist sortedlist_bench.cpp)
target_link_libraries(purgo_bench_sortedlist PRIVATE purgo_engine_main_window_core Qt6::Core)
target_compile_options(purgo_bench_sortedlist PRIVATE ${PURGO_WARNINGS})
