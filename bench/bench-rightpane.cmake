# The scanning placeholder's line: 200,000 folder reports from a worker thread against a shown
# placeholder, main-thread time until the last path shows, against each report posted as its own
# main-queue block in the same run.
add_executable(purgo_bench_rightpane rightpane_bench.cpp)
target_link_libraries(purgo_bench_rightpane PRIVATE purgo_screens_details_rightpane Qt6::Widgets)
target_compile_options(purgo_bench_rightpane PRIVATE ${PURGO_WARNINGS})

# The right pane's memory over 200 selections (the empty-selection page built anew each time):
# live widgets and resident memory after 20 and after 200.
add_executable(purgo_bench_rightpane_memory rightpane_memory_bench.cpp)
target_link_libraries(purgo_bench_rightpane_memory PRIVATE purgo_screens_details_rightpane purgo_toolkit_ui_kit_views Qt6::Widgets)
target_compile_options(purgo_bench_rightpane_memory PRIVATE ${PURGO_WARNINGS})
