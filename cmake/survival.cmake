# survival_test(NAME LABEL [SERIAL] SOURCES... LIBS ...): one GoogleTest binary, its cases
# registered with ctest under LABEL (unit, integration, e2e, ui). SERIAL cases run alone.
function(survival_test name label)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} survival_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(_environment "")
  if(SURVIVAL_SANITIZE AND label STREQUAL "ui")
    # The system's GL drivers keep allocations for the life of the process.
    set(_environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(ARG_SERIAL)
    list(APPEND _environment RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT} ${_environment}
    DISCOVERY_TIMEOUT 60)
endfunction()
