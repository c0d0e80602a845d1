# Login items of the companion programs (XDG autostart entries), with the small program that
# tests copy into fixture bundles as a companion.
list(APPEND PLATFORM_SOURCES
  LoginItemService.cpp LoginItemService.h)
list(APPEND PLATFORM_TEST_SOURCES
  tests/LoginItemServiceTest.cpp)

if(PURGO_BUILD_TESTS AND NOT TARGET purgo_test_companion)
  add_executable(purgo_test_companion ${CMAKE_CURRENT_LIST_DIR}/tests/companion/TestCompanion.cpp)
  set_target_properties(purgo_test_companion PROPERTIES OUTPUT_NAME purgo-test-companion
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  function(_purgo_platform_link_companion)
    if(TARGET purgo_platform_tests)
      add_dependencies(purgo_platform_tests purgo_test_companion)
      target_compile_definitions(purgo_platform_tests PRIVATE
        PURGO_TEST_COMPANION="$<TARGET_FILE:purgo_test_companion>")
    endif()
  endfunction()
  cmake_language(DEFER CALL _purgo_platform_link_companion)
endif()
