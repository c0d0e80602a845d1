# Update discovery: the bundle enumeration against `find -prune` on the same tree, and a scan of
# fake bundles whose readers block, with and without readers stuck on a server that never answers.
add_executable(purgo_bench_updates updates_bench.cpp)
target_link_libraries(purgo_bench_updates PRIVATE purgo_engine_updates_discovery PkgConfig::CPPHTTPLIB Qt6::Core)
target_compile_options(purgo_bench_updates PRIVATE ${PURGO_WARNINGS})
