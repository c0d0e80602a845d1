# Remains view: one application of 18 groups of 2,000 files offscreen (reload, expand all, scroll
# through), against a QTreeView over a QStandardItemModel of the same rows, in the same run.
add_executable(purgo_bench_remains remains_bench.cpp)
target_link_libraries(purgo_bench_remains PRIVATE purgo_screens_details purgo_engine_apps_model Qt6::Widgets)
target_compile_options(purgo_bench_remains PRIVATE ${PURGO_WARNINGS})
