# Document types: the type table we ship (identifiers, descriptions, tags) and the default
# handler of each content type (part of the LaunchServices stand-in), kept in the user's handler store.
list(APPEND PLATFORM_SOURCES
  UniformTypes.cpp UniformTypes.h
  LaunchServicesHandlers.cpp)
list(APPEND PLATFORM_TEST_SOURCES
  tests/UniformTypesTest.cpp
  tests/LaunchServicesHandlersTest.cpp)

# Outside input: the handler store. The fuzz target is added once the fuzz harness
# (cmake/Fuzz.cmake) is part of the build.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(handler-store
    SOURCES tests/fuzz/HandlerStoreFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/handler-store)
endif()
