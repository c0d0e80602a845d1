# The software-update framework's stand-in (no framework on this system) and its scripted fake.
list(APPEND PLATFORM_SOURCES
  Updater.cpp Updater.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/UpdaterTest.cpp)
