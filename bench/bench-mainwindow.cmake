# The provisional list of the light scan: FakeAppsList over 2,000 fixture bundles (XML and
# binary Info.plist) against reading the same Info.plist files plus one stat each.
add_executable(purgo_bench_fakeappslist fakeappslist_bench.cpp)
target_link_libraries(purgo_bench_fakeappslist PRIVATE purgo_engine_main_window_core Qt6::Core)
target_compile_options(purgo_bench_fakeappslist PRIVATE ${PURGO_WARNINGS})

# The main window's start on a demo tree of 500 applications, to the list filled and every size
# known, against the same scan without a window (purgo-scan-demo), both in child processes; and
# the longest stall of the window's main thread during the scan.
if(TARGET purgo-scan-demo AND TARGET purgo_programs_purgo_wiring)
  add_executable(purgo_bench_mainwindow mainwindow_bench.cpp)
  target_link_libraries(purgo_bench_mainwindow PRIVATE purgo_programs_purgo_wiring purgo_tools_demo_root Qt6::Widgets)
  target_include_directories(purgo_bench_mainwindow PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(purgo_bench_mainwindow PRIVATE ${PURGO_WARNINGS})
  target_compile_definitions(purgo_bench_mainwindow PRIVATE
    PURGO_BENCH_SCAN_DEMO_TOOL="$<TARGET_FILE:purgo-scan-demo>"
    PURGO_BENCH_BUNDLE_DIR="${PURGO_BUNDLE_DIR}")
  add_dependencies(purgo_bench_mainwindow purgo-scan-demo)
endif()
