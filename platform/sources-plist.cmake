# Property lists, keyed archives, user defaults and bundles.
list(APPEND PLATFORM_SOURCES
  PropertyList.cpp PropertyList.h
  KeyedArchive.cpp KeyedArchive.h
  UserDefaults.cpp UserDefaults.h
  Bundle.cpp Bundle.h
  internal/PlistScan.cpp internal/PlistScan.h
  internal/PlistWriter.cpp internal/PlistWriter.h
  internal/PlistXmlReader.cpp internal/PlistXmlReader.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/PropertyListTest.cpp
  tests/KeyedArchiveTest.cpp
  tests/UserDefaultsTest.cpp
  tests/BundleTest.cpp)
