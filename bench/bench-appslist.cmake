# The whole-list scan: a rescan fed by a scripted engine replaying the demo manifest until every
# size is known, against `du -s` of the same paths, with the longest main-thread stall.
add_executable(purgo_bench_appslist appslist_bench.cpp)
target_link_libraries(purgo_bench_appslist PRIVATE purgo_engine_apps_list purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_appslist PRIVATE ${PURGO_WARNINGS})
