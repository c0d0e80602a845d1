# The applications list's sections: time-ago classification and section keys against reading the
# same dates and sizes by hand.
add_executable(purgo_bench_sections sections_bench.cpp)
target_link_libraries(purgo_bench_sections PRIVATE purgo_engine_main_window_core Qt6::Core)
target_compile_options(purgo_bench_sections PRIVATE ${PURGO_WARNINGS})
