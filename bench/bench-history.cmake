# Removal logs: a log of 100,000 entries written (tree, escaping, writer) and decoded back,
# against QJsonDocument writing and parsing the same data in the same run; and the begin of a
# removal's log for 10,000 items including 3 folders of 20,000 files.
add_executable(purgo_bench_history history_bench.cpp)
target_link_libraries(purgo_bench_history PRIVATE purgo_engine_history_model Qt6::Core)
target_compile_options(purgo_bench_history PRIVATE ${PURGO_WARNINGS})
