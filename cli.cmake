# The command-line program for scripts, on the same core.
add_executable(optswitch-cli src/cli/cli_main.cpp src/cli/json_text.cpp src/cli/unified_diff.cpp)
target_link_libraries(optswitch-cli PRIVATE optswitch_core)
