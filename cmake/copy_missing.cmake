# SPDX-License-Identifier: MIT
# Copies every file under SOURCE to the same place under DESTINATION unless it is there already.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
  if(NOT EXISTS "${DESTINATION}/${file}")
    get_filename_component(folder "${DESTINATION}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY "${SOURCE}/${file}" DESTINATION "${folder}")
  endif()
endforeach()
