# Where the unit tests get GoogleTest from. By default the installed one
# (Debian: libgtest-dev). Its libraries are built for one C++ standard
# library and do not link with another (libc++ against Debian's libstdc++
# builds), so COMMITFORM_GTEST_SOURCE_DIR=/usr/src/googletest (Debian:
# googletest) builds it here instead, with this build's compiler and flags.
set(COMMITFORM_GTEST_SOURCE_DIR "" CACHE PATH
    "Build GoogleTest from these sources rather than use an installed one")

if(COMMITFORM_GTEST_SOURCE_DIR)
  if(NOT EXISTS "${COMMITFORM_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "COMMITFORM_GTEST_SOURCE_DIR: no CMakeLists.txt in "
                        "${COMMITFORM_GTEST_SOURCE_DIR}")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${COMMITFORM_GTEST_SOURCE_DIR}"
                   "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
  # find_package(GTest) looks for a package configuration first: an empty
  # one here makes it take the targets above, never the installed copy.
  set(_commitform_gtest_config "${CMAKE_BINARY_DIR}/googletest-config")
  file(WRITE "${_commitform_gtest_config}/GTestConfig.cmake"
       "# The GTest::gtest targets are built from source in this tree.\n")
  set(GTest_DIR "${_commitform_gtest_config}" CACHE PATH "" FORCE)
elseif(GTest_DIR STREQUAL "${CMAKE_BINARY_DIR}/googletest-config")
  # The setting was cleared in this tree: look for the installed one again.
  unset(GTest_DIR CACHE)
endif()
