# The history: a scan of 200 logs of 500 Trash entries against QJsonDocument plus two lstat
# calls per entry, and a restore of 10,000 files and 5 folders of 2,000 files against rename(2).
add_executable(purgo_bench_restore restore_bench.cpp)
target_link_libraries(purgo_bench_restore PRIVATE purgo_engine_history_restore Qt6::Core)
target_compile_options(purgo_bench_restore PRIVATE ${PURGO_WARNINGS})
