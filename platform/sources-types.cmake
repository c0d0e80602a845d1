# Document types: the type table we ship (identifiers, descriptions, tags) and the default
# handler of each content type (part of the LaunchServices stand-in), kept in the user's handler store.
list(APPEND PLATFORM_SOURCES
  UniformTypes.cpp UniformTypes.h
  LaunchServicesHandlers.cpp)
list(APPEND PLATFORM_TEST_SOURCES
  tests/UniformTypesTest.cpp
  tests/LaunchServicesHandlersTest.cpp)
