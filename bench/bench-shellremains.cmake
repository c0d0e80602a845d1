# The quick remains of a bundle against the plain lstat calls and listings it needs.
add_executable(purgo_bench_shellremains shellremains_bench.cpp)
target_link_libraries(purgo_bench_shellremains PRIVATE purgo_engine_shell_core Qt6::Core ${CMAKE_DL_LIBS})
target_compile_options(purgo_bench_shellremains PRIVATE ${PURGO_WARNINGS})
