# Removal review model: 1,000 applications of 100 files, 1,000 progress reports with the
# panel's reads after each, 1,000 failures split and joined; against sums over a vector of
# (path, size) with a hash set of removed paths, in the same run.
add_executable(purgo_bench_review review_bench.cpp)
target_link_libraries(purgo_bench_review PRIVATE purgo_engine_removal_review Qt6::Core)
target_compile_options(purgo_bench_review PRIVATE ${PURGO_WARNINGS})
