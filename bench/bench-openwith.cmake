# The Open With window over 10,000 document types of 2,000 applications: each keystroke of a
# ten-character search, from the text change to the table laid out with its visible cells,
# against the group's filter alone on the same types; the cells made (visible rows only) and the
# four sort orders beside it.
add_executable(purgo_bench_openwith openwith_bench.cpp)
target_link_libraries(purgo_bench_openwith PRIVATE purgo_screens_default_apps_window purgo_engine_texts Qt6::Widgets Qt6::Test)
target_compile_options(purgo_bench_openwith PRIVATE ${PURGO_WARNINGS})
target_compile_definitions(purgo_bench_openwith PRIVATE PURGO_BUNDLE_DIR="${PURGO_BUNDLE_DIR}")
