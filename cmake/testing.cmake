# collect_unit_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable registered as one ctest test. In the MinGW
# builds ctest runs it under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
function(collect_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(MINGW)
    # Under Wine: one at a time with the end-to-end tests of the main prefix
    # (ctest -j2 runs only the side prefix's tests beside them).
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine)
  endif()
endfunction()
