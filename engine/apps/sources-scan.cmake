# Scan locations and the light application-folder scanner.
target_sources(purgo_engine_apps PRIVATE
  ApplicationsDirectoryLightScanner.cpp ApplicationsDirectoryLightScanner.h
  ScanLocationManager.cpp ScanLocationManager.h
)
target_link_libraries(purgo_engine_apps PUBLIC purgo_engine_files purgo_engine_kb_domains purgo_foundation_base purgo_foundation_utilities)

if(TARGET purgo_engine_apps_tests)
  target_sources(purgo_engine_apps_tests PRIVATE
    tests/ApplicationsDirectoryLightScannerTest.cpp
    tests/ScanLocationManagerTest.cpp
  )
endif()
