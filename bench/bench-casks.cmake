# The real-data measure: real applications' facts laid out as a disk, half deleted, scanned by the
# program's own applications list in child processes (purgo-scan-demo) and judged: the five
# figures, the misses and wrong files by kind, and whether runs under random hash seeds and on one
# processor gave the same lists.
if(TARGET purgo-scan-demo)
  add_executable(purgo_bench_casks casks_bench.cpp)
  target_link_libraries(purgo_bench_casks PRIVATE purgo_tools_scan_demo purgo_tools_demo_root Qt6::Core)
  target_include_directories(purgo_bench_casks PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(purgo_bench_casks PRIVATE ${PURGO_WARNINGS})
  target_compile_definitions(purgo_bench_casks PRIVATE
    PURGO_SCAN_DEMO_TOOL="$<TARGET_FILE:purgo-scan-demo>"
    PURGO_SCAN_BUNDLE_DIR="${PURGO_BUNDLE_DIR}"
    PURGO_CASK_FIXTURE="${PROJECT_SOURCE_DIR}/tools/demo-root/data/cask-facts.json")
  add_dependencies(purgo_bench_casks purgo-scan-demo)
  # The measure as a test: one run as the program runs it (hash seed random) and one on one
  # processor for each scored set; it fails on any file given or offered wrongly, on either
  # recall below the goal, on too many uncertain files and on runs that differ.
  foreach(set IN ITEMS "FirstSet:cask-facts.json" "SecondSet:cask-facts-heldout.json")
    string(REPLACE ":" ";" parts "${set}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    add_test(NAME RealApplications.${name}MeetsTheGoals
             COMMAND purgo_bench_casks --runs 1 --one-processor 1 --examples 2
                     --facts ${PROJECT_SOURCE_DIR}/tools/demo-root/data/${file})
    set_tests_properties(RealApplications.${name}MeetsTheGoals PROPERTIES TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endforeach()
endif()
