# Updates screen: rebuilds of the list of 2,000 found updates under each order and for 20 keys of
# a search, against a stable sort with precomputed collation keys and one grouping pass.
add_executable(purgo_bench_updatesscreen updatesscreen_bench.cpp)
target_link_libraries(purgo_bench_updatesscreen PRIVATE purgo_screens_updates_screen Qt6::Widgets)
target_compile_options(purgo_bench_updatesscreen PRIVATE ${PURGO_WARNINGS})
