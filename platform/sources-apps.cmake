# What application discovery asks of the system: the session login-items list, code signatures
# and their tool, executable headers and the application registry.
list(APPEND PLATFORM_SOURCES
  CodeSigning.cpp CodeSigning.h
  LaunchServices.cpp LaunchServices.h
  MachO.cpp MachO.h
  SessionLoginItemsFile.cpp SessionLoginItemsFile.h
  ExclusiveFileLock.cpp ExclusiveFileLock.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/CodeSigningTest.cpp
  tests/LaunchServicesTest.cpp
  tests/MachOTest.cpp
  tests/SessionLoginItemsFileTest.cpp)

# The signing tool lives beside the programs, as the AppleScript stand-in does.
purgo_add_program(purgo-codesign
  SOURCES codesign-tool/main.cpp
  DEPS purgo_platform
  OUTPUT_DIR ${PURGO_CONTENTS_DIR}/MacOS)

function(_purgo_platform_use_codesign_tool)
  if(TARGET purgo_platform_tests)
    add_dependencies(purgo_platform_tests purgo-codesign)
    target_compile_definitions(purgo_platform_tests PRIVATE PURGO_CODESIGN_TOOL="$<TARGET_FILE:purgo-codesign>")
  endif()
endfunction()
cmake_language(DEFER CALL _purgo_platform_use_codesign_tool)

# Outside input: the executable-header reader's fuzz target, with the shared executables as
# further seeds. It is added once the fuzz harness (cmake/Fuzz.cmake) is part of the build.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(mach-o-header
    SOURCES tests/fuzz/MachOFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/mach-o-header
    SAMPLES macho)
endif()
