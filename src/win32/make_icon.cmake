# SPDX-License-Identifier: MIT
# Makes the program's Windows icon (16, 32, 48 and 256 pixels) at ICON: from the SVG drawing at SVG
# when it exists (rendered with rsvg-convert), else from a simple drawing of our own.
# Usage: cmake -DSVG=... -DICON=... -DRSVG_CONVERT=... -DCONVERT=... -P make_icon.cmake
get_filename_component(work ${ICON} DIRECTORY)
set(sizes 16 32 48 256)
if(EXISTS "${SVG}" AND RSVG_CONVERT)
  set(pngs)
  foreach(size ${sizes})
    execute_process(COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${SVG} -o ${work}/icon-${size}.png
      COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND pngs ${work}/icon-${size}.png)
  endforeach()
  execute_process(COMMAND ${CONVERT} ${pngs} ${ICON} COMMAND_ERROR_IS_FATAL ANY)
else()
  # A profile sheet with one switch on and one off, on a blue tile.
  execute_process(COMMAND ${CONVERT} -size 256x256 xc:none
      -fill "#2f6fc6" -draw "roundrectangle 12,12 244,244 44,44"
      -fill white -draw "roundrectangle 60,36 196,220 10,10"
      -fill "#2e9d4f" -draw "roundrectangle 76,100 180,140 20,20"
      -fill white -draw "circle 160,120 160,134"
      -fill "#c2c8d0" -draw "roundrectangle 76,160 180,200 20,20"
      -fill white -draw "circle 96,180 96,194"
      -define icon:auto-resize=256,48,32,16 ${ICON}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
