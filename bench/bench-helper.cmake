# Menu-bar helper: the unused-applications scan (search and classification) over a demo root of
# 500 applications against `find` and `du -s` in the same run.
add_executable(purgo_bench_helper helper_bench.cpp)
target_link_libraries(purgo_bench_helper PRIVATE purgo_engine_helper_applications purgo_tools_demo_root purgo_engine_apps Qt6::Core)
target_compile_options(purgo_bench_helper PRIVATE ${PURGO_WARNINGS})
