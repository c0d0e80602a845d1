# The provisional list of the light scan: FakeAppsList over 2,000 fixture bundles (XML and
# binary Info.plist) against reading the same Info.plist files plus one stat each.
add_executable(purgo_bench_fakeappslist fakeappslist_bench.cpp)
target_link_libraries(purgo_bench_fakeappslist PRIVATE purgo_main_window_core Qt6::Core)
target_compile_options(purgo_bench_fakeappslist PRIVATE ${PURGO_WARNINGS})
