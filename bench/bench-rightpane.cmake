# The scanning placeholder's line: 200,000 folder reports from a worker thread against a shown
# placeholder, main-thread time until the last path shows, against each report posted as its own
# main-queue block in the same run.
add_executable(purgo_bench_rightpane rightpane_bench.cpp)
target_link_libraries(purgo_bench_rightpane PRIVATE purgo_details_rightpane Qt6::Widgets)
target_compile_options(purgo_bench_rightpane PRIVATE ${PURGO_WARNINGS})
