# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS):
# sets the control file's Installed-Size to what dpkg-gencontrol would
# compute, in KiB: each regular file rounded up to whole KiB, and 1 for each
# link and directory. The package is unpacked and made again with dpkg-deb.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _deb MATCHES "\\.deb$")
    continue()
  endif()
  set(_tree "${CPACK_TOPLEVEL_DIRECTORY}/installed-size")
  file(REMOVE_RECURSE "${_tree}")
  execute_process(COMMAND dpkg-deb -R "${_deb}" "${_tree}"
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${_deb} failed")
  endif()

  set(_size 0)
  file(GLOB_RECURSE _entries LIST_DIRECTORIES true "${_tree}/*")
  foreach(_entry IN LISTS _entries)
    string(FIND "${_entry}" "${_tree}/DEBIAN" _in_control)
    if(_in_control EQUAL 0)
      continue()
    elseif(IS_SYMLINK "${_entry}" OR IS_DIRECTORY "${_entry}")
      math(EXPR _size "${_size} + 1")
    else()
      file(SIZE "${_entry}" _bytes)
      math(EXPR _size "${_size} + (${_bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${_tree}/DEBIAN/control" _control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n"
         "\nInstalled-Size: ${_size}\n" _control "${_control}")
  file(WRITE "${_tree}/DEBIAN/control" "${_control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -b "${_tree}" "${_deb}"
                  OUTPUT_QUIET RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -b ${_deb} failed")
  endif()
  file(REMOVE_RECURSE "${_tree}")
endforeach()
