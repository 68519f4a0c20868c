# CTest tests of a GoogleTest program: one per suite, run in one process with the
# suite's filter, and one per test for the suites matched by ONE_PER_TEST (the long
# journeys under an X server, which are better spread over the cores one by one).
# A test process of the sanitizer build takes about a quarter of a second to start
# (its relocations and its instrumented globals), which one process per test paid a
# thousand times.
#
#   tavorin_test_suites(TARGET ONE_PER_TEST REGEX TIMEOUT SECONDS)
#
# The tests are listed after each build (the program's --gtest_list_tests), as
# GoogleTest's own discovery does.
function(tavorin_test_suites target)
  cmake_parse_arguments(ARG "" "ONE_PER_TEST;TIMEOUT" "" ${ARGN})
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "OUT=${listed}"
            -D "ONE_PER_TEST=${ARG_ONE_PER_TEST}" -D "TIMEOUT=${ARG_TIMEOUT}"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -P "${CMAKE_SOURCE_DIR}/cmake/list_test_suites.cmake"
    BYPRODUCTS "${listed}" VERBATIM)
  file(WRITE "${include}"
    "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
