# Debian package: `cpack -G DEB` in the build tree makes
# commitform_<version>_<arch>.deb from the install rules (prefix /usr).
# The maintainer and description are build settings, like the about block.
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

include(CPack)
