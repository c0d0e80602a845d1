# Effect views: the vector-animation player against the renderer drawing the same frames, and the
# decorative text view's styling pass against one plain layout of the same text.
add_executable(purgo_bench_effects effects_bench.cpp)
target_link_libraries(purgo_bench_effects PRIVATE purgo_toolkit_ui_kit_views purgo_toolkit_cocoa ${PURGO_RLOTTIE_TARGET} Qt6::Widgets)
target_compile_options(purgo_bench_effects PRIVATE ${PURGO_WARNINGS})
