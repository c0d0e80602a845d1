# The history's files list: one day of 20 sessions × 1,000 files shown, expanded, scrolled top to
# bottom and ticked by Return, against a QTreeView over a QStandardItemModel of the same rows.
add_executable(purgo_bench_historyui historyui_bench.cpp)
target_link_libraries(purgo_bench_historyui PRIVATE purgo_screens_history Qt6::Widgets)
target_compile_options(purgo_bench_historyui PRIVATE ${PURGO_WARNINGS})
