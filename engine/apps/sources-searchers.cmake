# The application search of a full scan, running applications, installed-applications storage,
# session login items, the game library, names from identifiers and security information.
target_sources(purgo_engine_apps PRIVATE
  AppSecurityInfoManager.cpp AppSecurityInfoManager.h
  AppsSearcherBase.cpp AppsSearcherBase.h
  AppsSearchers.cpp AppsSearchers.h
  AppsSearcherTypes.cpp AppsSearcherTypes.h
  BundleIdentifierNames.cpp BundleIdentifierNames.h
  InstalledAppsStorage.cpp InstalledAppsStorage.h
  NotarizationState.h
  RunningAppsCacher.cpp RunningAppsCacher.h
  SessionLoginItems.cpp SessionLoginItems.h
  SteamManager.cpp SteamManager.h
)
target_link_libraries(purgo_engine_apps PUBLIC purgo_engine_kb_core purgo_foundation_keyvalue Qt6::Gui)

if(TARGET purgo_engine_apps_tests)
  target_sources(purgo_engine_apps_tests PRIVATE
    tests/AppSecurityInfoManagerTest.cpp
    tests/AppsSearcherTest.cpp
    tests/AppsStoresTest.cpp
    tests/BundleIdentifierNamesTest.cpp
    tests/DemoTreeDiscoveryTest.cpp
    tests/SessionLoginItemsTest.cpp
    tests/SteamManagerTest.cpp
  )
  # The demo tree and the signing tool, for the tests on a whole tree.
  target_link_libraries(purgo_engine_apps_tests PRIVATE purgo_tools_demo_root)
  add_dependencies(purgo_engine_apps_tests purgo-codesign)
  target_compile_definitions(purgo_engine_apps_tests PRIVATE PURGO_CODESIGN_TOOL="$<TARGET_FILE:purgo-codesign>")
endif()
