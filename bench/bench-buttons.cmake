# Markup bridge: converting a tagged label against Qt's HTML parse of the same text in the same
# run, and making bridges from design text styles.
add_executable(purgo_bench_buttons buttons_bench.cpp)
target_link_libraries(purgo_bench_buttons PRIVATE purgo_toolkit_ui_kit_style benchmark::benchmark Qt6::Gui)
target_compile_options(purgo_bench_buttons PRIVATE ${PURGO_WARNINGS})
