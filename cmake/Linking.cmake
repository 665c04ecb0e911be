# How the program is linked.
#   default               the C++ runtime linked in, the C library shared
#   COMMITFORM_STATIC=ON  everything linked in: one file that runs on any
#                         Linux of the same architecture, whatever its C
#                         library (the release archive, `cpack -G TGZ`)
# The sanitizers bring their own runtime and want the shared one.
include(CheckCXXSourceCompiles)

option(COMMITFORM_STATIC
       "Link the program fully statically (for the release archive)" OFF)
if(COMMITFORM_STATIC AND (COMMITFORM_SANITIZE OR COMMITFORM_FUZZ))
  message(FATAL_ERROR "COMMITFORM_STATIC cannot be combined with "
                      "COMMITFORM_SANITIZE or COMMITFORM_FUZZ")
endif()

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
elseif(COMMITFORM_STATIC)
  # Position-independent where the C library can relocate itself, so that
  # the program is still loaded at a random address.
  commitform_link_flags(COMMITFORM_HAVE_STATIC_PIE -static-pie)
  commitform_link_flags(COMMITFORM_HAVE_STATIC -static)
  if(COMMITFORM_HAVE_STATIC_PIE)
    target_link_options(commitform PRIVATE -static-pie)
  elseif(COMMITFORM_HAVE_STATIC)
    target_link_options(commitform PRIVATE -static)
  else()
    message(FATAL_ERROR "COMMITFORM_STATIC: this compiler cannot link "
                        "statically (Debian: libc6-dev holds libc.a)")
  endif()
else()
  # The C++ runtime linked in: the loader then has no C++ library to map and
  # relocate at each start, which was most of the start-up cost. Where the
  # compiler cannot, the shared runtime is used.
  commitform_link_flags(COMMITFORM_HAVE_STATIC_RUNTIME
                        -static-libstdc++ -static-libgcc)
  if(COMMITFORM_HAVE_STATIC_RUNTIME)
    target_link_options(commitform PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()
