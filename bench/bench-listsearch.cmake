# Typing a query into the applications list's search field: the list's whole refresh per
# keystroke over 2,000 scanned applications in 40 groups, against a QTreeView with a
# QSortFilterProxyModel in the same run, with the slowest keystroke and the cell views made.
add_executable(purgo_bench_listsearch listsearch_bench.cpp)
target_link_libraries(purgo_bench_listsearch PRIVATE purgo_screens_main_window_list purgo_tools_demo_root Qt6::Widgets Qt6::Test)
target_compile_options(purgo_bench_listsearch PRIVATE ${PURGO_WARNINGS})
