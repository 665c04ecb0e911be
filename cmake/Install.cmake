# Install rules. Every destination is relative (GNUInstallDirs), so the
# prefix given at configure time, `cmake --install --prefix`, DESTDIR and
# CPack's staging all move the whole tree together:
#   bin/commitform, bin/git-commitform (symbolic link, for `git commitform`)
#   share/man/man1/commitform.1.gz, git-commitform.1.gz
#   share/bash-completion/completions/commitform, git-commitform
#   share/zsh/vendor-completions/_commitform, _git-commitform
include(GNUInstallDirs)

option(COMMITFORM_COMPRESS_MANPAGES
       "Install the manual pages compressed with gzip -9n" ON)
if(COMMITFORM_COMPRESS_MANPAGES)
  find_program(COMMITFORM_GZIP gzip)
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
