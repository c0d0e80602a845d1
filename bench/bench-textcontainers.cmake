# Text containers and footer: measuring 1,000 mixed texts with one reused size calculator against
# a fresh QTextDocument per text in the same run, and 10,000 footer updates with an unchanged mode.
add_executable(purgo_bench_textcontainers textcontainers_bench.cpp)
target_link_libraries(purgo_bench_textcontainers PRIVATE purgo_toolkit_common_controls benchmark::benchmark Qt6::Widgets)
target_compile_options(purgo_bench_textcontainers PRIVATE ${PURGO_WARNINGS})
