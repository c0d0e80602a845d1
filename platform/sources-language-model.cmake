# The on-device language model's stand-in (no model on this system).
list(APPEND PLATFORM_SOURCES
  SystemLanguageModel.cpp SystemLanguageModel.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/SystemLanguageModelTest.cpp)
