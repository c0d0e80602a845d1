# Processes, file facts, the Trash, HTTP, the private temporary folder and the machine identity.
list(APPEND PLATFORM_SOURCES
  ProcessRunner.cpp ProcessRunner.h
  EndingSignals.cpp EndingSignals.h
  HeapGrowth.cpp HeapGrowth.h
  FileSystem.cpp FileSystem.h
  Trash.cpp Trash.h
  HttpClient.cpp HttpClient.h
  CurlTransfer.cpp CurlTransfer.h
  HttpAnswer.cpp HttpAnswer.h
  TempDir.cpp TempDir.h
  HardwareId.cpp HardwareId.h
  HostNameSource.cpp HostNameSource.h
  LaunchdJobs.cpp LaunchdJobs.h
  SystemError.cpp SystemError.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/ProcessRunnerTest.cpp
  tests/FileSystemTest.cpp
  tests/HeapGrowthTest.cpp
  tests/TrashTest.cpp
  tests/HttpClientTest.cpp
  tests/TempDirTest.cpp
  tests/HardwareIdTest.cpp
  tests/HostNameSourceTest.cpp
  tests/LaunchdJobsTest.cpp)

# The launchd tool lives beside the programs, as the AppleScript stand-in does.
purgo_add_program(purgo-launchctl
  SOURCES launchctl-tool/main.cpp
  DEPS purgo_platform
  OUTPUT_DIR ${PURGO_CONTENTS_DIR}/MacOS)
function(_purgo_platform_use_launchctl_tool)
  if(TARGET purgo_platform_tests)
    add_dependencies(purgo_platform_tests purgo-launchctl)
    target_compile_definitions(purgo_platform_tests PRIVATE PURGO_LAUNCHCTL_TOOL="$<TARGET_FILE:purgo-launchctl>")
  endif()
endfunction()
cmake_language(DEFER CALL _purgo_platform_use_launchctl_tool)

# Debian's cpp-httplib is a compiled library (the header only declares it, and its compile
# definitions must match), so the test binary links it through pkg-config. The link is made
# once this folder is processed, after the test target exists.
if(PURGO_BUILD_TESTS AND NOT TARGET PkgConfig::CPPHTTPLIB)
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
function(_purgo_platform_link_httplib)
  if(TARGET purgo_platform_tests)
    target_link_libraries(purgo_platform_tests PRIVATE PkgConfig::CPPHTTPLIB)
  endif()
endfunction()
cmake_language(DEFER CALL _purgo_platform_link_httplib)

# Outside input: the machine information file's pretty host name. The fuzz target is added once
# the fuzz harness (cmake/Fuzz.cmake) is part of the build.
if(COMMAND purgo_add_fuzz_target)
  purgo_add_fuzz_target(machine-info
    SOURCES tests/fuzz/MachineInfoFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/machine-info)
  # The fields of web servers' answers and the content codings of their bodies, as the HTTP
  # client reads and undoes them over what libcurl hands over.
  purgo_add_fuzz_target(http-answer
    SOURCES tests/fuzz/HttpAnswerFuzz.cpp
    DEPS purgo_platform
    CORPUS tests/fuzz/corpus/http-answer)
endif()
