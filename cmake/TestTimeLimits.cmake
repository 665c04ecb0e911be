# Time limits for the tests, so that a test that hangs fails rather than
# holding the run until an outside limit ends it.
#
# commitform_test_time_limit(SECONDS): every test of the calling directory
# that has no TIMEOUT of its own gets SECONDS. The limits are set once the
# whole directory has been read, so a test added anywhere in it is bounded
# too (on CMake older than 3.19, call this after the last add_test).
# Tests found by gtest_discover_tests are listed only at build time: they
# take their limit from its PROPERTIES instead.
function(commitform_test_time_limit seconds)
  if(CMAKE_VERSION VERSION_LESS 3.19)
    _commitform_bound_tests(${seconds})
  else()
    # EVAL: the deferred call's arguments would be read only when it runs,
    # after this function's variables are gone.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL _commitform_bound_tests ${seconds})")
  endif()
endfunction()

function(_commitform_bound_tests seconds)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
    endif()
  endforeach()
endfunction()
