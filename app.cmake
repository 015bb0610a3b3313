# The window program and what it needs beside it.
set(CMAKE_AUTOUIC ON)

add_library(optswitch_window STATIC src/uMain.cpp src/uMain.h src/uMain.ui src/error_display.cpp
  src/profile_list_model.cpp src/profile_list_model.h)
target_link_libraries(optswitch_window PUBLIC optswitch_core Qt6::Widgets)
target_include_directories(optswitch_window PUBLIC src ${CMAKE_CURRENT_BINARY_DIR}/optswitch_window_autogen/include)

add_executable(optswitch src/main.cpp)
target_link_libraries(optswitch PRIVATE optswitch_window)

# The demo folder goes beside the program; only what is missing is copied, so edits survive a rebuild.
add_custom_command(TARGET optswitch POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/examples/demo -DDESTINATION=$<TARGET_FILE_DIR:optswitch>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/copy_missing.cmake
  VERBATIM)

include(cli.cmake)
