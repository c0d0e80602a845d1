# Fuzz targets: one per parser of outside input, in the parser's tests folder
# (<folder>/tests/fuzz/), each a source with the entry point LLVMFuzzerTestOneInput.
#
#   purgo_add_fuzz_target(<name> SOURCES <file>... DEPS <libs>... CORPUS <folder or file>...
#                         [SAMPLES <folder below ../shared/samples>...] [REGRESSIONS <folder>])
#
#   CORPUS       seed inputs: the project's own fixtures (folders are read recursively).
#   SAMPLES      seed inputs read in place from the shared samples, when they are present.
#   REGRESSIONS  inputs that once broke the parser (minimised; gzip those over 64 KB).
#
# With -DPURGO_FUZZ=ON (clang only) every library builds with -fsanitize=fuzzer-no-link,address,
# undefined and each target is a libFuzzer program, build-fuzz/fuzz/purgo_fuzz_<name>, whose seed
# folders are listed in build-fuzz/fuzz/<name>.seeds; scripts/fuzz.sh builds and runs one.
# Otherwise the same source links the replay main (tests/common/FuzzReplayMain.cpp) and becomes
# the CTest test Fuzz.<name>, which feeds it every seed and regression input once, with CTest's
# time-out as the guard against hangs.

option(PURGO_FUZZ "Build the fuzz targets for libFuzzer with AddressSanitizer and UBSan (clang only)" OFF)

if(PURGO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PURGO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14 (scripts/fuzz.sh does)")
  endif()
  set(PURGO_FUZZ_COMPILE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${PURGO_FUZZ_COMPILE_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
  # The shared precompiled headers were made before this file was read; a header must be built
  # with the same sanitizers as the sources that use it.
  foreach(pch purgo_pch_lib_core purgo_pch_lib_widgets purgo_pch_exe_core purgo_pch_tests_core
              purgo_pch_tests_widgets)
    if(TARGET ${pch})
      target_compile_options(${pch} PRIVATE ${PURGO_FUZZ_COMPILE_OPTIONS})
    endif()
  endforeach()
endif()

# CTest's time-out of a replay, the guard against hangs. A sanitizer build replays the large
# regression inputs (a million-item array, 263,000 records) many times slower: scripts/sanitize.sh
# records the whole stack of every allocation, also inside libplist and Qt, and such an input makes
# millions of them. Those replays grow in step with their input, so there the limit is wider.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(PURGO_FUZZ_REPLAY_TIMEOUT 900)
else()
  set(PURGO_FUZZ_REPLAY_TIMEOUT 60)
endif()

# The shared samples, as the tests find them (PURGO_SHARED_DIR overrides "../shared").
if(DEFINED ENV{PURGO_SHARED_DIR})
  set(PURGO_SAMPLES_DIR $ENV{PURGO_SHARED_DIR}/samples)
else()
  set(PURGO_SAMPLES_DIR ${PROJECT_SOURCE_DIR}/../shared/samples)
endif()

function(purgo_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "REGRESSIONS" "SOURCES;DEPS;CORPUS;SAMPLES" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "purgo_add_fuzz_target(${name}): SOURCES and CORPUS are required")
  endif()
  set(inputs)
  foreach(seed IN LISTS ARG_CORPUS)
    get_filename_component(seed ${seed} ABSOLUTE)
    if(NOT EXISTS ${seed})
      message(FATAL_ERROR "purgo_add_fuzz_target(${name}): no seed input ${seed}")
    endif()
    list(APPEND inputs ${seed})
  endforeach()
  foreach(sub IN LISTS ARG_SAMPLES)
    if(EXISTS ${PURGO_SAMPLES_DIR}/${sub})
      get_filename_component(dir ${PURGO_SAMPLES_DIR}/${sub} ABSOLUTE)
      list(APPEND inputs ${dir})
    endif()
  endforeach()
  if(ARG_REGRESSIONS)
    get_filename_component(regressions ${ARG_REGRESSIONS} ABSOLUTE)
    list(APPEND inputs ${regressions})
  endif()

  set(target purgo_fuzz_${name})
  if(PURGO_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    string(REPLACE ";" "\n" lines "${inputs}")
    file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${name}.seeds "${lines}\n")
  elseif(PURGO_BUILD_TESTS)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE purgo_fuzz_replay)
    purgo_use_executable_pch(${target})
    add_test(NAME Fuzz.${name} COMMAND ${target} ${inputs} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(Fuzz.${name} PROPERTIES TIMEOUT ${PURGO_FUZZ_REPLAY_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PURGO_TEST=1")
  else()
    return()
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${PURGO_WARNINGS})
endfunction()
