# Packages made by `cpack` in the build tree from the install rules:
#   cpack -G DEB  commitform_<version>_<arch>.deb, prefix /usr, dynamically
#                 linked as Debian wants; depends on git and the C library
#   cpack -G TGZ  commitform-<version>-linux-<arch>.tar.gz, the release
#                 archive for any other Linux: a COMMITFORM_STATIC=ON build,
#                 laid out to unpack into a prefix (tar -C /usr/local -xzf)
# Which build suits which package, and the contents of each, are settled
# per generator in cmake/CPackOptions.cmake. The maintainer and description
# are build settings, like the about block.
set(COMMITFORM_PACKAGE_MAINTAINER
    "commitform maintainers <maintainers@example.org>"
    CACHE STRING "Maintainer field of the Debian package (Name <address>)")
set(COMMITFORM_PACKAGE_SUMMARY
    "write a structured git commit message and record the commit"
    CACHE STRING "One-line description of the Debian package")
set(COMMITFORM_PACKAGE_DESCRIPTION
    "commitform asks six questions on the terminal, in Simplified Chinese (the \
commit type from a menu of eight, the scope, a short and a full description, \
an incompatible change and the closed issues), lays the answers out as a \
commit message of a fixed form and records it with git commit. It also runs \
as git commitform, a git subcommand."
    CACHE STRING "Long description of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake")
set(CPACK_COMMITFORM_STATIC "${COMMITFORM_STATIC}")
set(CPACK_COMMITFORM_LIBC_LINKED_IN "${COMMITFORM_LIBC_LINKED_IN}")
set(CPACK_COMMITFORM_INSTALLED_SIZE
    "${CMAKE_CURRENT_LIST_DIR}/DebInstalledSize.cmake")
string(TOLOWER "${CMAKE_SYSTEM_NAME}" _commitform_system)
set(CPACK_PACKAGE_FILE_NAME
    "commitform-${PROJECT_VERSION}-${_commitform_system}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_NAME commitform)
set(CPACK_PACKAGE_VENDOR "commitform")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${COMMITFORM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${COMMITFORM_PACKAGE_SUMMARY}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME commitform)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${COMMITFORM_PACKAGE_MAINTAINER}")
# A cache string holds one line; the control file wants the long description
# wrapped, as Debian's tools show it as it stands.
string(REGEX MATCHALL "[^ \t\n]+" _commitform_words
       "${COMMITFORM_PACKAGE_DESCRIPTION}")
set(_commitform_description "")
set(_commitform_line "")
foreach(_word IN LISTS _commitform_words)
  string(LENGTH "${_commitform_line} ${_word}" _length)
  if(_commitform_line STREQUAL "")
    set(_commitform_line "${_word}")
  elseif(_length GREATER 72)
    string(APPEND _commitform_description "${_commitform_line}\n")
    set(_commitform_line "${_word}")
  else()
    string(APPEND _commitform_line " ${_word}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${_commitform_description}${_commitform_line}")
set(CPACK_DEBIAN_PACKAGE_SECTION vcs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${COMMITFORM_ABOUT_WEBSITE}")
# git is run by name; the C and C++ libraries come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS git)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's own documents (component debian, installed by cpack -G DEB
# only): the licence in Debian's machine-readable form, made from LICENSE,
# and doc/changelog, compressed.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" _commitform_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _match "${_commitform_license}")
set(COMMITFORM_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(FIND "${_commitform_license}" "Permission is hereby granted" _start)
string(SUBSTRING "${_commitform_license}" ${_start} -1 _commitform_license)
string(STRIP "${_commitform_license}" _commitform_license)
# Continuation lines start with a space; an empty one is written " .".
string(REPLACE "\n\n" "\n.\n" _commitform_license "${_commitform_license}")
string(REPLACE "\n" "\n " COMMITFORM_LICENSE_TEXT "${_commitform_license}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/doc/copyright.in"
               "${CMAKE_CURRENT_BINARY_DIR}/debian/copyright" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/debian/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
if(COMMITFORM_GZIP)
  set(_changelog "${CMAKE_CURRENT_BINARY_DIR}/debian/changelog")
  add_custom_command(
    OUTPUT "${_changelog}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy
            "${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog" "${_changelog}"
    COMMAND "${COMMITFORM_GZIP}" -9nf "${_changelog}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog"
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(commitform_changelog ALL DEPENDS "${_changelog}.gz")
  install(FILES "${_changelog}.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

include(CPack)
