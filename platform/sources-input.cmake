# Keyboard input: the macOS key codes that views compare with.
list(APPEND PLATFORM_SOURCES
  KeyCodes.cpp KeyCodes.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/KeyCodesTest.cpp)
