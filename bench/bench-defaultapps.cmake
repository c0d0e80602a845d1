# Document types and privacy permissions: reading and merging the document types of a demo tree
# of 500 applications against parsing their Info.plists alone, and look-ups in a loaded privacy
# database of 20,000 rows.
add_executable(purgo_bench_defaultapps defaultapps_bench.cpp)
target_link_libraries(purgo_bench_defaultapps PRIVATE purgo_engine_default_apps purgo_engine_permissions_privacy purgo_tools_demo_root
  SQLite::SQLite3)
target_compile_options(purgo_bench_defaultapps PRIVATE ${PURGO_WARNINGS})
