# Writes the CTest tests of one GoogleTest program (see test_suites.cmake):
#   cmake -D PROGRAM=... -D OUT=... -D ONE_PER_TEST=REGEX -D TIMEOUT=S -D WORKING_DIR=... -P list_test_suites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# The listing: "Suite." lines, each followed by its "  Test" lines; a typed or
# parameterised one carries a "  # ..." comment after its name.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
# A filter that selects nothing runs no test and would pass: it fails instead.
set(none [==[FAIL_REGULAR_EXPRESSION [=[ 0 tests from 0 test suites ran]=]]==])
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "${ONE_PER_TEST}" AND NOT suite MATCHES "^DISABLED_")
      string(APPEND script "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT} WORKING_DIRECTORY [==[${WORKING_DIR}]==] ${none})\n")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$")
    set(test "${CMAKE_MATCH_1}")
    set(name "${suite}.${test}")
    if(suite MATCHES "${ONE_PER_TEST}" AND NOT test MATCHES "^DISABLED_")
      # A test skipped on this machine (GTEST_SKIP) shows as skipped, not passed.
      string(APPEND script "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${name}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT} COST 100 WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
        " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ${none})\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
