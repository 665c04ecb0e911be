# Read by cpack once per generator: what goes into which package.
#   DEB  the program with the Debian package's own copyright and
#        changelog.gz; a dynamically linked build
#   TGZ  the program with LICENSE, AUTHORS and the READMEs, files at the top
#        of the archive so that it unpacks into a prefix; a static build
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_COMMITFORM_LIBC_LINKED_IN)
    message(FATAL_ERROR "The Debian package is linked dynamically, as Debian "
                        "wants: make it in a build configured with "
                        "-DCOMMITFORM_SHARED_LIBC=ON")
  endif()
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program debian)
  # cpack counts each directory as 4 KiB and the git-commitform link as a
  # second copy of the program; dpkg's own count replaces it.
  set(CPACK_POST_BUILD_SCRIPTS "${CPACK_COMMITFORM_INSTALLED_SIZE}")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  if(NOT CPACK_COMMITFORM_STATIC)
    message(FATAL_ERROR "The release archive holds a static program: make it "
                        "in a build configured with -DCOMMITFORM_STATIC=ON")
  endif()
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program doc)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
