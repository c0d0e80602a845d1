# Build helpers shared by every folder.
#
#   purgo_add_library(<name> [WIDGETS] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#     A library purgo_<name>. Its include root is the repository root, so headers are
#     included as "platform/SystemRoot.h". Engine folders leave out WIDGETS and never see
#     Qt Widgets; DEPS are public link dependencies, PRIVATE_DEPS stay inside the folder.
#     With PURGO_SHARED_LIBS (the default) purgo_<name> is a shared library, which the tests,
#     benchmarks and fuzz replays link, and purgo_<name>_static an archive of the same object
#     files, which the programs link (see purgo_add_program); otherwise purgo_<name> is static.
#
#   purgo_add_tests(<name> [WIDGETS] SOURCES ... [DEPS ...])
#     The folder's one test binary purgo_<name>_tests, with the shared test main (a
#     QCoreApplication, or a QApplication with WIDGETS), registered test by test with CTest.
#
#   purgo_add_program(<target> [WIDGETS] SOURCES ... [DEPS ...] OUTPUT_DIR <dir> [OUTPUT_NAME <n>])
#     A program, linked statically against the suite's libraries: a program carries all of its
#     own code, so what runs (as root, too) is the one file that was checked, and it keeps
#     working when it is copied out of the build folder.

# Shared libraries keep the build folder small: the ~280 test, benchmark and fuzz-replay
# executables would otherwise each carry a static copy of most of the suite. Every object file is
# compiled once, with -fPIC, and serves both the shared library and the programs' archive.
option(PURGO_SHARED_LIBS "Build the suite's libraries as shared libraries for tests and benchmarks" ON)

set(PURGO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# Every function and object of a library in a section of its own, so that a program's link keeps
# only the code the program can reach (--gc-sections, purgo_add_program) and
# scripts/check-reach.sh can tell which of the suite's code no program reaches.
set(PURGO_SECTION_FLAGS -ffunction-sections -fdata-sections)

# Lean build. Every target of one kind reuses one precompiled header (REUSE_FROM a small host
# target), and every target compiles its sources in unity batches. Both are on by default; a
# build with either off must pass too (every file includes what it uses, and no two files of
# one target define file-local helpers with the same name).
option(PURGO_PCH "Share one precompiled header per kind of target" ON)
option(PURGO_UNITY "Compile each target's sources in unity batches" ON)
set(PURGO_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
# Extra compile flags for test binaries, their header hosts and the programs' own sources.
# scripts/configure.sh sets -O0: a test file is mostly generated test classes, which cost far
# more to optimise than they gain. Empty: tests compile like everything else.
set(PURGO_TEST_FLAGS "" CACHE STRING "Extra compile flags for the test binaries")
separate_arguments(_purgo_test_flags UNIX_COMMAND "${PURGO_TEST_FLAGS}")

set(PURGO_PCH_CORE
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QHash>
  <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QUrl> <QtCore/QVariant> <QtCore/QMutex> <QtCore/QLoggingCategory>
  <memory> <optional> <functional> <vector> <string> <atomic> <mutex>)
set(PURGO_PCH_WIDGETS ${PURGO_PCH_CORE} <QtGui/QColor> <QtGui/QPainter> <QtGui/QFont> <QtWidgets/QWidget>)
set(PURGO_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# The hosts that compile the shared headers. A header is reused only with the flags it was
# made with: libraries (-fPIC) and executables (-fPIE) need their own, and a host defines no
# macro its users lack, so each host links only the Qt modules every user of its kind links.
# Programs and tools are a few files each and go without; they take the tests' flags (their own
# sources are thin mains over the libraries). Benchmarks and the fuzz targets' replay programs are
# one source each but many targets, each parsing the whole standard library: they share a host made
# with the libraries' flags (see purgo_use_executable_pch).
if(PURGO_PCH)
  set(_host ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
  set(_host_main ${PROJECT_SOURCE_DIR}/cmake/PchHostMain.cpp)
  add_library(purgo_pch_lib_core STATIC ${_host})
  target_link_libraries(purgo_pch_lib_core PRIVATE Qt6::Core)
  target_precompile_headers(purgo_pch_lib_core PRIVATE ${PURGO_PCH_CORE})
  target_compile_options(purgo_pch_lib_core PRIVATE ${PURGO_SECTION_FLAGS})
  add_library(purgo_pch_lib_widgets STATIC ${_host})
  target_link_libraries(purgo_pch_lib_widgets PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(purgo_pch_lib_widgets PRIVATE ${PURGO_PCH_WIDGETS})
  target_compile_options(purgo_pch_lib_widgets PRIVATE ${PURGO_SECTION_FLAGS})
  add_executable(purgo_pch_exe_core ${_host_main})
  target_link_libraries(purgo_pch_exe_core PRIVATE Qt6::Core)
  target_precompile_headers(purgo_pch_exe_core PRIVATE ${PURGO_PCH_CORE})
  if(PURGO_BUILD_TESTS)
    add_executable(purgo_pch_tests_core ${_host_main})
    target_link_libraries(purgo_pch_tests_core PRIVATE Qt6::Core GTest::gtest GTest::gmock)
    target_precompile_headers(purgo_pch_tests_core PRIVATE ${PURGO_PCH_CORE} ${PURGO_PCH_TESTS})
    target_compile_options(purgo_pch_tests_core PRIVATE ${_purgo_test_flags})
    add_executable(purgo_pch_tests_widgets ${_host_main})
    target_link_libraries(purgo_pch_tests_widgets PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets
      GTest::gtest GTest::gmock)
    target_precompile_headers(purgo_pch_tests_widgets PRIVATE ${PURGO_PCH_WIDGETS} ${PURGO_PCH_TESTS})
    target_compile_options(purgo_pch_tests_widgets PRIVATE ${_purgo_test_flags})
  endif()
endif()

# kind: lib_core, lib_widgets, tests_core, tests_widgets, program_core, program_widgets or none.
function(_purgo_common target kind)
  target_compile_options(${target} PRIVATE ${PURGO_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY PURGO_ALL_TARGETS ${target})
  if(kind MATCHES "^lib_")
    target_compile_options(${target} PRIVATE ${PURGO_SECTION_FLAGS})
  endif()
  if(kind MATCHES "^program_")
    # The test hosts' headers carry GoogleTest's definitions, which a program lacks: programs
    # go without a shared header but compile as lightly as the tests.
    set(kind none)
    target_compile_options(${target} PRIVATE ${_purgo_test_flags})
  endif()
  if(kind MATCHES "^tests_")
    target_compile_options(${target} PRIVATE ${_purgo_test_flags})
  endif()
  if(PURGO_PCH AND NOT kind STREQUAL "none")
    # A header that the compiler refuses would be parsed again silently in every file: say so.
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    target_precompile_headers(${target} REUSE_FROM purgo_pch_${kind})
  endif()
  if(PURGO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PURGO_UNITY_BATCH})
    # In a unity batch every source but the first is an included file, so GCC takes a test
    # fixture in an anonymous namespace for a header's and warns; it is not one. (Clang has no
    # such warning and would warn about the unknown flag.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# A benchmark or fuzz replay program compiled with the libraries' flags: it reuses the shared
# header made for such executables and runs moc only when it declares a meta-object.
function(purgo_use_executable_pch target)
  set_property(GLOBAL APPEND PROPERTY PURGO_ALL_TARGETS ${target})
  if(PURGO_PCH)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    target_precompile_headers(${target} REUSE_FROM purgo_pch_exe_core)
  endif()
endfunction()

function(purgo_add_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target purgo_${name})
  if(PURGO_SHARED_LIBS)
    add_library(${target} SHARED ${ARG_SOURCES})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Gui Qt6::Widgets)
    _purgo_common(${target} lib_widgets)
  else()
    _purgo_common(${target} lib_core)
  endif()
  set_property(GLOBAL APPEND PROPERTY PURGO_LIBRARY_TARGETS ${target})
endfunction()

# Runs moc only for targets that declare a meta-object (AUTOMOC otherwise still scans every
# header and compiles an empty mocs_compilation.cpp per target). Called once, at the end.
function(purgo_limit_automoc)
  get_property(targets GLOBAL PROPERTY PURGO_ALL_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(needs OFF)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      set(candidates "${source}")
      if(source MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
        list(APPEND candidates "${header}")
      endif()
      foreach(file IN LISTS candidates)
        if(EXISTS "${file}")
          file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(hits)
            set(needs ON)
            break()
          endif()
        endif()
      endforeach()
      if(needs)
        break()
      endif()
    endforeach()
    if(NOT needs)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# Writes <build>/purgo-libraries.txt (target, folder, links) for scripts/check-layers.sh and
# scripts/check-docs.sh and adds both checks to the tests. Called once, after every folder is
# configured.
function(purgo_write_layer_check)
  get_property(libs GLOBAL PROPERTY PURGO_LIBRARY_TARGETS)
  set(out "")
  foreach(target IN LISTS libs)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(links ${target} LINK_LIBRARIES)
    string(REPLACE ";" " " links "${links}")
    string(APPEND out "${target} ${rel} ${links}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/purgo-libraries.txt "${out}")
  if(PURGO_BUILD_TESTS)
    add_test(NAME LayerCheck.EveryLibraryStaysOnItsFloor
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    add_test(NAME LayerCheck.TheCheckFailsOnEveryBreakOfTheFloors
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-layers-test.sh)
    add_test(NAME DocsCheck.TheDocsOrdersAreTheLinksOrders
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-docs.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    add_test(NAME DocsCheck.TheCheckFailsOnAnOrderTheLinksBreak
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-docs-test.sh)
    add_test(NAME DocsCheck.TheNamesCheckFailsOnANameTheTreeDoesNotHave
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-names-test.sh)
    add_test(NAME DocsCheck.TheHooksTableIsTheCodes
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-hooks.sh ${PROJECT_SOURCE_DIR})
    add_test(NAME DocsCheck.TheHooksCheckFailsOnAHookLeftOutOrSetByNobody
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-hooks-test.sh)
  endif()
endfunction()

function(purgo_add_tests name)
  if(NOT PURGO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  set(target purgo_${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE purgo_testmain_widgets)
  else()
    target_link_libraries(${target} PRIVATE purgo_testmain_core)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${target} PRIVATE
    PURGO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PURGO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    PURGO_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  if(ARG_WIDGETS)
    _purgo_common(${target} tests_widgets)
  else()
    _purgo_common(${target} tests_core)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-*.DISABLED_*:DISABLED_*.*"
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PURGO_TEST=1" TIMEOUT 300)
endfunction()

# The name a program or an archive twin links in place of `link`: a suite library's archive twin,
# or, for a header-only (INTERFACE) target that links suite libraries, an interface twin made here
# that links their archive twins instead. Anything else is linked as it is. Without this, a
# header-only target would bring the shared libraries back into a program beside their archives:
# two copies of every library's state in one process, and a program that loads code from the
# build folder.
function(_purgo_twin_name link libs out)
  if(link IN_LIST libs)
    set(${out} ${link}_static PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${link})
    set(${out} ${link} PARENT_SCOPE)
    return()
  endif()
  get_target_property(aliased ${link} ALIASED_TARGET)
  if(aliased)
    set(${out} ${link} PARENT_SCOPE)
    return()
  endif()
  get_target_property(type ${link} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(${out} ${link} PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${link}_static)
    get_target_property(links ${link} INTERFACE_LINK_LIBRARIES)
    set(twins)
    set(changed FALSE)
    foreach(inner IN LISTS links)
      if(inner STREQUAL "links-NOTFOUND")
        continue()
      endif()
      _purgo_twin_name(${inner} "${libs}" twin)
      if(NOT twin STREQUAL inner)
        set(changed TRUE)
      endif()
      list(APPEND twins ${twin})
    endforeach()
    if(NOT changed)
      set(${out} ${link} PARENT_SCOPE)
      return()
    endif()
    add_library(${link}_static INTERFACE)
    target_include_directories(${link}_static INTERFACE
      $<TARGET_PROPERTY:${link},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${link}_static INTERFACE
      $<TARGET_PROPERTY:${link},INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(${link}_static INTERFACE ${twins})
  endif()
  set(${out} ${link}_static PARENT_SCOPE)
endfunction()

# The archive twin of a shared library: the same object files, linked with the archive twins of
# the library's own suite dependencies and the same outside libraries. Made for every library
# once all folders are configured, when each one's links are known.
function(purgo_add_static_twins)
  if(NOT PURGO_SHARED_LIBS)
    return()
  endif()
  get_property(libs GLOBAL PROPERTY PURGO_LIBRARY_TARGETS)
  foreach(target IN LISTS libs)
    add_library(${target}_static STATIC $<TARGET_OBJECTS:${target}>)
    # No sources of its own: nothing for moc to scan.
    set_target_properties(${target}_static PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
    target_include_directories(${target}_static INTERFACE
      $<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_static INTERFACE
      $<TARGET_PROPERTY:${target},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  foreach(target IN LISTS libs)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(twins)
    foreach(link IN LISTS links)
      if(NOT link STREQUAL "links-NOTFOUND")
        _purgo_twin_name(${link} "${libs}" twin)
        list(APPEND twins ${twin})
      endif()
    endforeach()
    # Every link is public for an archive: its users link what its objects need.
    target_link_libraries(${target}_static PUBLIC ${twins})
  endforeach()
  get_property(programs GLOBAL PROPERTY PURGO_PROGRAM_TARGETS)
  foreach(program IN LISTS programs)
    get_target_property(deps ${program} PURGO_PROGRAM_DEPS)
    set(twins)
    foreach(dep IN LISTS deps)
      _purgo_twin_name(${dep} "${libs}" twin)
      list(APPEND twins ${twin})
    endforeach()
    target_link_libraries(${program} PRIVATE ${twins})
  endforeach()
  if(PURGO_BUILD_TESTS AND programs)
    set(files)
    foreach(program IN LISTS programs)
      list(APPEND files $<TARGET_FILE:${program}>)
    endforeach()
    add_test(NAME BuildCheck.ProgramsCarryTheSuiteInThemselves
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-programs.sh ${PROJECT_BINARY_DIR} ${files})
  endif()
endfunction()

# Notes `target` as a part of the application bundle when it writes into it (`dir`): what runs the
# programs as a user has them (the desktop test) depends on every part (PURGO_BUNDLE_TARGETS).
function(_purgo_note_bundle_part target dir)
  string(FIND "${dir}/" "${PURGO_CONTENTS_DIR}/" at)
  if(at EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY PURGO_BUNDLE_TARGETS ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(GLOBAL APPEND PROPERTY PURGO_BUNDLE_PROGRAMS ${target})
    endif()
  endif()
endfunction()

# Writes <build>/purgo-reach.txt (the bundle's programs and the product's libraries, as files) for
# scripts/check-reach.sh, and the target purgo_reach_programs that builds exactly those. The check
# reads its own reach build (scripts/reach-build.sh, in <build>/reach): the tests build it and run
# the check over it, whatever this build's own settings. The tools' own libraries are no product.
# Called once, after every folder is configured.
function(purgo_write_reach_check)
  get_property(programs GLOBAL PROPERTY PURGO_BUNDLE_PROGRAMS)
  get_property(libs GLOBAL PROPERTY PURGO_LIBRARY_TARGETS)
  set(out "")
  set(parts ${programs})
  foreach(program IN LISTS programs)
    string(APPEND out "program $<TARGET_FILE:${program}>\n")
  endforeach()
  foreach(target IN LISTS libs)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT rel MATCHES "^tools/")
      string(APPEND out "library ${target} ${rel} $<TARGET_FILE:${target}>\n")
      list(APPEND parts ${target})
    endif()
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/purgo-reach.txt CONTENT "${out}")
  add_custom_target(purgo_reach_programs DEPENDS ${parts})
  if(NOT PURGO_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ReachCheck.TheReachBuildBuilds
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/reach-build.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/reach
      ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
  set_tests_properties(ReachCheck.TheReachBuildBuilds PROPERTIES
    FIXTURES_SETUP purgo_reach_build TIMEOUT 3600 PROCESSORS 8)
  add_test(NAME ReachCheck.EveryMemberAndFunctionIsReachedByAProgram
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-reach.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/reach)
  set_tests_properties(ReachCheck.EveryMemberAndFunctionIsReachedByAProgram PROPERTIES
    FIXTURES_REQUIRED purgo_reach_build)
  add_test(NAME ReachCheck.TheCheckFailsOnCodeNoProgramReaches
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-reach-test.sh ${CMAKE_CXX_COMPILER})
endfunction()

function(purgo_add_program target)
  cmake_parse_arguments(ARG "WIDGETS" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(PURGO_SHARED_LIBS)
    # Linked to the archive twins once every library is known (purgo_add_static_twins).
    set_property(GLOBAL APPEND PROPERTY PURGO_PROGRAM_TARGETS ${target})
    set_target_properties(${target} PROPERTIES PURGO_PROGRAM_DEPS "${ARG_DEPS}")
    target_link_libraries(${target} PRIVATE Qt6::Core)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Core ${ARG_DEPS})
  endif()
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE Qt6::Gui Qt6::Widgets)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  _purgo_note_bundle_part(${target} ${ARG_OUTPUT_DIR})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_WIDGETS)
    _purgo_common(${target} program_widgets)
  else()
    _purgo_common(${target} program_core)
  endif()
endfunction()
