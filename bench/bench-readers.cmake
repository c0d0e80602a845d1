# Update readers: an 8 MB appcast read by the appcast reader against a plain XML parse of the same
# bytes, and a 1 MB electron-builder feed scanned against splitting it into trimmed lines.
add_executable(purgo_bench_readers readers_bench.cpp)
target_link_libraries(purgo_bench_readers PRIVATE purgo_updates_readers pugixml::pugixml Qt6::Core)
target_compile_options(purgo_bench_readers PRIVATE ${PURGO_WARNINGS})
