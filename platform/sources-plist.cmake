# The one XML reader; property lists, keyed archives, user defaults and bundles.
list(APPEND PLATFORM_SOURCES
  PropertyList.cpp PropertyList.h
  KeyedArchive.cpp KeyedArchive.h
  UserDefaults.cpp UserDefaults.h
  Bundle.cpp Bundle.h
  PlistScan.cpp PlistScan.h
  PlistWriter.cpp PlistWriter.h
  PlistXmlReader.cpp PlistXmlReader.h
  XmlDocument.cpp XmlDocument.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/PropertyListTest.cpp
  tests/XmlDocumentTest.cpp
  tests/KeyedArchiveTest.cpp
  tests/UserDefaultsTest.cpp
  tests/BundleTest.cpp)
