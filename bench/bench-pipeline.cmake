# Removal pipeline: 10,000 files and 5 folders of 10,000 files through the whole pipeline (2,000
# startup items to match, 5 empty-folder candidates) against the same items through the unified
# remover alone, in the same run.
add_executable(purgo_bench_pipeline pipeline_bench.cpp)
target_link_libraries(purgo_bench_pipeline PRIVATE purgo_engine_removal_engine Qt6::Core)
target_compile_options(purgo_bench_pipeline PRIVATE ${PURGO_WARNINGS})
