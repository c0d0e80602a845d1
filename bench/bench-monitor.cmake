# Trash monitor: the Applications folders' set-up without Trash access against `find`, and a
# Trash refresh after one drop against one plain listing, in the same run.
add_executable(purgo_bench_monitor monitor_bench.cpp)
target_link_libraries(purgo_bench_monitor PRIVATE purgo_engine_monitor Qt6::Core)
target_compile_options(purgo_bench_monitor PRIVATE ${PURGO_WARNINGS})
