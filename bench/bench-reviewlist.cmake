# Review panel while running: 1,000 applications of 100 files (one opened) through 1,000 changes of
# a run, against a QTreeView over a QStandardItemModel of the same rows reset per change, in the
# same run.
add_executable(purgo_bench_reviewlist reviewlist_bench.cpp)
target_link_libraries(purgo_bench_reviewlist PRIVATE purgo_screens_details_review Qt6::Widgets)
target_compile_options(purgo_bench_reviewlist PRIVATE ${PURGO_WARNINGS})
target_compile_definitions(purgo_bench_reviewlist PRIVATE PURGO_BUNDLE_PATH="${PURGO_BUNDLE_DIR}")
