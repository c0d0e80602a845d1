# Scan locations and the light application-folder scanner.
target_sources(purgo_apps PRIVATE
  ApplicationsDirectoryLightScanner.cpp ApplicationsDirectoryLightScanner.h
  ScanLocationManager.cpp ScanLocationManager.h
)
target_link_libraries(purgo_apps PUBLIC purgo_leftovers_files purgo_kb_domains purgo_foundation_base purgo_utilities)

if(TARGET purgo_apps_tests)
  target_sources(purgo_apps_tests PRIVATE
    tests/ApplicationsDirectoryLightScannerTest.cpp
    tests/ScanLocationManagerTest.cpp
  )
endif()
