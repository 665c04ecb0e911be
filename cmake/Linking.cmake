# How the program is linked.
#   default                   everything linked in, position-independent
#                             (static-pie), where the C library allows it:
#                             the loader then maps and relocates no shared
#                             library at each start, which was most of a
#                             run's instructions. Elsewhere as below.
#   COMMITFORM_SHARED_LIBC=ON the C++ runtime linked in, the C library shared
#                             (as Debian wants: the Debian package)
#   COMMITFORM_STATIC=ON      everything linked in, or fail: one file that
#                             runs on any Linux of the same architecture,
#                             whatever its C library (the release archive,
#                             `cpack -G TGZ`)
# The sanitizers and profiling bring their own runtime and want the shared
# one, whether COMMITFORM_SANITIZE asks for them or the compiler's own flags
# (CMAKE_CXX_FLAGS, say) do: such a program is linked as the compiler links
# it by default.
include(CheckCXXSourceCompiles)

option(COMMITFORM_STATIC
       "Link the program fully statically (for the release archive)" OFF)
option(COMMITFORM_SHARED_LIBC
       "Link the C library dynamically (for the Debian package)" OFF)
# commitform_runtime_flag(VAR): VAR is the first of the compiler's and the
# linker's flags for this build that brings a runtime of its own, or empty.
# The probe below cannot tell: a small program links and runs statically
# with them where this one does not link (UndefinedBehaviorSanitizer's C++
# part), or links and crashes at its start (AddressSanitizer).
function(commitform_runtime_flag var)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  separate_arguments(flags UNIX_COMMAND
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
  set(${var} "" PARENT_SCOPE)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-fsanitize=" OR flag STREQUAL "-pg" OR flag STREQUAL "-p")
      set(${var} "${flag}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
commitform_runtime_flag(_commitform_runtime_flag)

if(COMMITFORM_STATIC AND (COMMITFORM_SANITIZE OR COMMITFORM_FUZZ))
  message(FATAL_ERROR "COMMITFORM_STATIC cannot be combined with "
                      "COMMITFORM_SANITIZE or COMMITFORM_FUZZ")
endif()
if(COMMITFORM_STATIC AND _commitform_runtime_flag)
  message(FATAL_ERROR "COMMITFORM_STATIC cannot be combined with "
                      "${_commitform_runtime_flag}, whose runtime is shared")
endif()
if(COMMITFORM_STATIC AND COMMITFORM_SHARED_LIBC)
  message(FATAL_ERROR "COMMITFORM_STATIC cannot be combined with "
                      "COMMITFORM_SHARED_LIBC")
endif()
# Whether the C library is linked into the program (for cpack).
set(COMMITFORM_LIBC_LINKED_IN OFF)

# commitform_link_flags(VAR FLAG...): VAR is true when a program links with
# FLAG... given to this compiler. Not every compiler or platform has the
# static-runtime flags, and a missing static library shows only at link time.
function(commitform_link_flags var)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles(
    "#include <string>\nint main(int argc, char**) { return std::string(argc, 'x').size() == 9; }"
    ${var})
endfunction()

if(COMMITFORM_SANITIZE OR COMMITFORM_FUZZ)
  # Nothing: the sanitizer runtime decides.
  return()
endif()
if(_commitform_runtime_flag)
  message(STATUS "Linking commitform as the compiler does by default: "
                 "${_commitform_runtime_flag} brings a shared runtime")
  return()
endif()

# Position-independent where the C library can relocate itself, so that the
# program is still loaded at a random address.
set(_commitform_static_pie OFF)
if(NOT COMMITFORM_SHARED_LIBC)
  commitform_link_flags(COMMITFORM_HAVE_STATIC_PIE -static-pie)
  set(_commitform_static_pie ${COMMITFORM_HAVE_STATIC_PIE})
endif()
if(COMMITFORM_STATIC AND NOT _commitform_static_pie)
  commitform_link_flags(COMMITFORM_HAVE_STATIC -static)
endif()

if(_commitform_static_pie)
  target_link_options(commitform PRIVATE -static-pie)
  set(COMMITFORM_LIBC_LINKED_IN ON)
elseif(COMMITFORM_STATIC AND COMMITFORM_HAVE_STATIC)
  target_link_options(commitform PRIVATE -static)
  set(COMMITFORM_LIBC_LINKED_IN ON)
elseif(COMMITFORM_STATIC)
  message(FATAL_ERROR "COMMITFORM_STATIC: this compiler cannot link "
                      "statically (Debian: libc6-dev holds libc.a)")
else()
  # The C++ runtime linked in: the loader then has no C++ library to map and
  # relocate at each start. Where the compiler cannot, the shared runtime is
  # used.
  commitform_link_flags(COMMITFORM_HAVE_STATIC_RUNTIME
                        -static-libstdc++ -static-libgcc)
  if(COMMITFORM_HAVE_STATIC_RUNTIME)
    target_link_options(commitform PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()
