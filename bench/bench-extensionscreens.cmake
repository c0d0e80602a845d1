# Extension screens: the flat list of sections and items of a 20,000-item group under every sort
# against a plain stable sort with one bucket pass, and the startup-programs screen's group
# changes that alter no row (no reload, no new controller), in the same run.
add_executable(purgo_bench_extensionscreens extensionscreens_bench.cpp)
target_link_libraries(purgo_bench_extensionscreens PRIVATE purgo_screens_extensions_screens purgo_engine_extensions_model Qt6::Widgets)
target_compile_options(purgo_bench_extensionscreens PRIVATE ${PURGO_WARNINGS})
