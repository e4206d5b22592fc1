# Run by CTest before it runs anything: lists a test program's tests and adds
# one CTest test per suite, each running that suite's tests in one process.
# A process per test paid each test the program's start (seconds under a
# sanitizer, a display and the toolkit for a window test) and its exit's
# leak check.
#
# Inputs: program, emulator (may be empty), filter (a --gtest_filter),
# environment (may be empty), per_test_timeout, each_test (one CTest test
# per test instead), tests_file (the CTest script written here, which the
# caller includes if it is there).

execute_process(COMMAND ${emulator} "${program}" --gtest_list_tests "--gtest_filter=${filter}"
  TIMEOUT 120 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
get_filename_component(name "${program}" NAME)
if(NOT result EQUAL 0)
  # One test that fails and says why, rather than a run that silently lacks
  # the program's tests; listed again at the next run.
  file(REMOVE "${tests_file}")
  add_test("${name}:listing" sh -c "echo \"$1\"; exit 1" sh "Listing ${name}'s tests failed (${result}): ${errors}")
  return()
endif()

# Suite lines start in the first column ("Seeds/Walk.  # GetParam() = ..."),
# their tests are indented below them.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_of_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND tests_of_${suite} "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

set(quoted_emulator "")
if(emulator)
  set(quoted_emulator "[==[${emulator}]==]")
endif()
set(script "")
foreach(suite IN LISTS suites)
  list(LENGTH tests_of_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(each_test)
    set(groups ${tests_of_${suite}})
    set(count 1)
  else()
    # The program's filter may leave part of a suite: name its tests.
    list(JOIN tests_of_${suite} ":" groups)
  endif()
  math(EXPR timeout "${per_test_timeout} * ${count}")
  foreach(group IN LISTS groups)
    set(test "${name}:${suite}")
    if(each_test)
      set(test "${name}:${group}")
    endif()
    string(APPEND script "add_test([==[${test}]==] ${quoted_emulator} [==[${program}]==] [==[--gtest_filter=${group}]==])
set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${timeout} COST ${count}")
    if(environment)
      string(APPEND script " ENVIRONMENT [==[${environment}]==]")
    endif()
    string(APPEND script ")\n")
  endforeach()
endforeach()
file(WRITE "${tests_file}" "${script}")
