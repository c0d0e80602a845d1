# Update readers: an 8 MB appcast read by the appcast reader against the one XML reader's tree of the same
# bytes, a 0.5 MB electron-builder feed read against splitting it into trimmed lines, and hostile
# feeds (16 MB, deeply nested, the costliest within the bound) with their time and peak memory.
add_executable(purgo_bench_readers readers_bench.cpp)
target_link_libraries(purgo_bench_readers PRIVATE purgo_engine_updates_discovery_readers pugixml::pugixml Qt6::Core)
target_compile_options(purgo_bench_readers PRIVATE ${PURGO_WARNINGS})
