# Browser extensions: the Chromium scan of 20 profiles of 150 extensions each against a plain walk
# reading the same manifests and message catalogues, in the same run, and a whole refresh of the
# extension groups on a demo tree of 500 applications.
add_executable(purgo_bench_browsers browsers_bench.cpp)
target_link_libraries(purgo_bench_browsers PRIVATE purgo_engine_extensions_browsers purgo_engine_extensions_manager purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_browsers PRIVATE ${PURGO_WARNINGS})
