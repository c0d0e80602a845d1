# The name separators over the file names of a demo tree, and the nested-application search of
# its bundles cold and warm, each against a baseline in the same run.
add_executable(purgo_bench_separators separators_bench.cpp)
target_link_libraries(purgo_bench_separators PRIVATE purgo_engine_leftovers_engine purgo_engine_kb_core purgo_tools_demo_root Qt6::Core)
target_compile_options(purgo_bench_separators PRIVATE ${PURGO_WARNINGS})
target_compile_definitions(purgo_bench_separators PRIVATE PURGO_KB_DOCUMENT="${PROJECT_SOURCE_DIR}/resources/kb/KnowledgeBase.xml")
