# SPDX-License-Identifier: MIT
# Read by cpack once per generator. The .tar.gz is the portable folder alone: both programs at its
# top beside config.ini and the Profiles folder, in a folder named after the package.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "optswitch-${CPACK_PACKAGE_VERSION}-portable-linux-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
endif()
