# survival_test(NAME LABEL [SERIAL] [TIMEOUT S] [PREFIX P] SOURCES... LIBS ...): one GoogleTest
# binary, its cases registered with ctest under LABEL (unit, integration, e2e, ui), their names
# led by PREFIX. SERIAL cases run alone.
function(survival_test name label)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT;PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} survival_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Sanitized code runs a few times slower: its waits and time-outs stretch with it.
  if(SURVIVAL_SANITIZE)
    set(_time_scale 3)
  else()
    set(_time_scale 1)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${_time_scale}")
  target_compile_definitions(${name} PRIVATE SURVIVAL_TEST_TIME_SCALE=${_time_scale})
  set(_properties "")
  if(SURVIVAL_SANITIZE AND label STREQUAL "ui")
    # The system's GL drivers keep allocations for the life of the process.
    set(_properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(ARG_SERIAL)
    list(APPEND _properties RUN_SERIAL TRUE)
  endif()
  if(label STREQUAL "ui")
    # A window, a server and often a bot: ctest gives each such case the cores of three.
    list(APPEND _properties PROCESSORS 3)
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT} ${_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Where the set-up is complete (CI, `make test`), every kind of test must run: a missing
# prerequisite stops the configure and names it. SURVIVAL_SKIP_TESTS ("ui;fuzz") opts out of kinds
# on purpose; elsewhere a plain configure only warns.
if("$ENV{CI}" STREQUAL "true")
  set(_require_default ON)
else()
  set(_require_default OFF)
endif()
option(SURVIVAL_REQUIRE_ALL_TESTS "Fail the configure when a kind of test cannot run" ${_require_default})
set(SURVIVAL_SKIP_TESTS "$ENV{SURVIVAL_SKIP_TESTS}" CACHE STRING
  "Kinds of test not to run on purpose (unit, integration, e2e, ui, fuzz)")
string(REPLACE " " ";" SURVIVAL_SKIP_TESTS "${SURVIVAL_SKIP_TESTS}")

# survival_test_kind_missing(KIND WHAT): KIND's tests cannot run on this machine because WHAT.
function(survival_test_kind_missing kind what)
  set(_text "${kind} tests cannot run: ${what}")
  if(kind IN_LIST SURVIVAL_SKIP_TESTS)
    message(STATUS "${_text} (skipped on purpose: SURVIVAL_SKIP_TESTS)")
  elseif(SURVIVAL_REQUIRE_ALL_TESTS)
    message(FATAL_ERROR "${_text}\nInstall it (scripts/install-deps) or skip these tests on "
                        "purpose with SURVIVAL_SKIP_TESTS=${kind}.")
  else()
    message(WARNING "${_text}")
  endif()
endfunction()
