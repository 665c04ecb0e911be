# Install rules. Every destination is relative (GNUInstallDirs), so the
# prefix given at configure time, `cmake --install --prefix`, DESTDIR and
# CPack's staging all move the whole tree together:
#   bin/commitform, bin/git-commitform (symbolic link, for `git commitform`)
#   share/man/man1/commitform.1.gz, git-commitform.1.gz
#   share/bash-completion/completions/commitform, git-commitform
#   share/zsh/vendor-completions/_commitform, _git-commitform
#   share/doc/commitform/LICENSE, AUTHORS, README.md, README.zh-CN.md
#     (component doc)
# The Debian package leaves out the doc component and ships its own copyright
# and changelog.gz there instead (cmake/Package.cmake).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

option(COMMITFORM_COMPRESS_MANPAGES
       "Install the manual pages compressed with gzip -9n" ON)
find_program(COMMITFORM_GZIP gzip)
if(COMMITFORM_COMPRESS_MANPAGES)
  if(NOT COMMITFORM_GZIP)
    message(FATAL_ERROR "gzip not found; install it or set "
                        "COMMITFORM_COMPRESS_MANPAGES=OFF")
  endif()
endif()
set(COMMITFORM_BASH_COMPLETION_DIR
    "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
    CACHE STRING "Bash completion directory, relative to the prefix")
set(COMMITFORM_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions"
    CACHE STRING "Zsh completion directory, relative to the prefix")

install(TARGETS commitform RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# git runs `git commitform` as git-commitform, found on PATH. The link is
# made in the build tree and installed as a link; its target is relative,
# so it stays right wherever the tree is moved.
set(_commitform_git_link "${CMAKE_CURRENT_BINARY_DIR}/git-commitform")
add_custom_command(
  OUTPUT "${_commitform_git_link}"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink commitform git-commitform
  WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
  COMMENT "Linking git-commitform to commitform"
  VERBATIM)
add_custom_target(commitform_git_link ALL DEPENDS "${_commitform_git_link}")
add_dependencies(commitform_git_link commitform)
install(FILES "${_commitform_git_link}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Where the manual page sends bug reports; a packager points it at the
# distribution's tracker.
set(COMMITFORM_BUG_ADDRESS "https://commitform.example.org/issues"
    CACHE STRING "Where bug reports go (web address or e-mail address)")

# The page's date is that of the release: the latest entry of doc/changelog
# (" -- Name <address>  Tue, 15 Dec 2026 12:00:00 +0000"), as YYYY-MM-DD.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog" _commitform_changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog")
if(NOT _commitform_changelog MATCHES
   "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
  message(FATAL_ERROR "doc/changelog: no date in its first entry")
endif()
set(_day "${CMAKE_MATCH_1}")
set(_year "${CMAKE_MATCH_3}")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${CMAKE_MATCH_2}" _month)
math(EXPR _month "${_month} + 1")
if(_month LESS 10)
  set(_month "0${_month}")
endif()
if(_day LESS 10)
  set(_day "0${_day}")
endif()
set(COMMITFORM_RELEASE_DATE "${_year}-${_month}-${_day}")
if(NOT _commitform_changelog MATCHES "^commitform \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog: the first entry is not version "
                      "${PROJECT_VERSION}")
endif()

# One manual page source, written out as commitform(1) and git-commitform(1):
# `git commitform --help` makes git open the latter.
set(_commitform_man_pages)
foreach(_name IN ITEMS commitform git-commitform)
  set(COMMITFORM_MAN_NAME "${_name}")
  string(TOUPPER "${_name}" COMMITFORM_MAN_TITLE)
  set(_page "${CMAKE_CURRENT_BINARY_DIR}/doc/${_name}.1")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/doc/commitform.1.in" "${_page}"
                 @ONLY)
  if(COMMITFORM_COMPRESS_MANPAGES)
    # gzip -n leaves out the name and time stamp: the same page gives the
    # same bytes, as Debian wants.
    set(_copy "${CMAKE_CURRENT_BINARY_DIR}/doc/man1/${_name}.1")
    add_custom_command(
      OUTPUT "${_copy}.gz"
      COMMAND "${CMAKE_COMMAND}" -E copy "${_page}" "${_copy}"
      COMMAND "${COMMITFORM_GZIP}" -9nf "${_copy}"
      DEPENDS "${_page}"
      COMMENT "Compressing ${_name}.1"
      VERBATIM)
    list(APPEND _commitform_man_pages "${_copy}.gz")
  else()
    list(APPEND _commitform_man_pages "${_page}")
  endif()
endforeach()
unset(COMMITFORM_MAN_NAME)
unset(COMMITFORM_MAN_TITLE)
add_custom_target(commitform_man ALL DEPENDS ${_commitform_man_pages})
install(FILES ${_commitform_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES completion/commitform completion/git-commitform
        DESTINATION "${COMMITFORM_BASH_COMPLETION_DIR}")
install(FILES completion/_commitform completion/_git-commitform
        DESTINATION "${COMMITFORM_ZSH_COMPLETION_DIR}")
install(FILES LICENSE AUTHORS README.md README.zh-CN.md
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT doc)
