# What application discovery asks of the system: the session login-items list.
list(APPEND PLATFORM_SOURCES
  SessionLoginItemsFile.cpp SessionLoginItemsFile.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/SessionLoginItemsFileTest.cpp)
