# SPDX-License-Identifier: MIT
# Tests that need no Qt, built for every system: natively they run as they are; in the Windows
# cross build (cmake/mingw-w64.cmake) ctest runs them under Wine, through tests/wine_run.sh.

# doctest is a single header (Debian's doctest-dev). The cross compiler must not search /usr/include,
# so the tests get a folder that holds that one header and nothing else.
find_file(DOCTEST_HEADER doctest/doctest.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
configure_file(${DOCTEST_HEADER} ${PROJECT_BINARY_DIR}/test-include/doctest/doctest.h COPYONLY)

# What every test program shares: doctest's main(), temporary folders, file helpers.
if(WIN32)
  set(system windows)
else()
  set(system posix)
endif()
set(test_support_sources tests/test_main.cpp tests/temp_folder.cpp tests/test_files.cpp tests/file_identity_${system}.cpp
  tests/system_differences_${system}.cpp)
if(NOT WIN32)
  list(APPEND test_support_sources tests/child_process.cpp)
endif()
list(TRANSFORM test_support_sources PREPEND ${PROJECT_SOURCE_DIR}/)
add_library(optswitch_test_support STATIC ${test_support_sources})
target_include_directories(optswitch_test_support SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/test-include)
target_include_directories(optswitch_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(optswitch_test_support PUBLIC optswitch_core)

# One test program from the given sources (in tests/), linked with the test support and the given
# libraries: optswitch_test(NAME SOURCES source... [LIBRARIES library...]). Its label is fast (wine
# in the Windows build, cmake/tests.cmake): these suites are the working loop, so each stays within
# seconds; one that cannot is followed by optswitch_test_label(NAME slow).
function(optswitch_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "SOURCES;LIBRARIES")
  list(TRANSFORM test_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE optswitch_test_support ${test_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
  optswitch_test_label(${name} fast)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 300)
  endif()
endfunction()

# Each suite: its cases for every system, and those for this system's file system and environment.

optswitch_test(tst_fields SOURCES tst_fields.cpp)
optswitch_test(tst_line_breaks SOURCES tst_line_breaks.cpp)
optswitch_test(tst_line_starts SOURCES tst_line_starts.cpp)
optswitch_test(tst_key_index SOURCES tst_key_index.cpp)
optswitch_test(tst_line_list SOURCES tst_line_list.cpp tst_line_list_${system}.cpp)
optswitch_test(tst_config SOURCES tst_config.cpp)
optswitch_test(tst_config_location SOURCES tst_config_location.cpp tst_config_location_${system}.cpp)
optswitch_test(tst_profiles SOURCES tst_profiles.cpp tst_profiles_${system}.cpp)
optswitch_test(tst_profile_set SOURCES tst_profile_set.cpp tst_profile_set_${system}.cpp)
if(NOT WIN32)
  # SIGINT, SIGTERM and SIGHUP during a save: held until it is done, then given back.
  optswitch_test(tst_deferred_signals SOURCES tst_deferred_signals.cpp)
endif()
# An interrupted in-place save, put back by the next open of its file.
optswitch_test(tst_rollback_journal SOURCES tst_rollback_journal.cpp)
# The save under a failure of each of its system calls, and a stop dead at each, in this process.
optswitch_test(tst_save_faults SOURCES tst_save_faults.cpp recording_system.cpp)
# The save and its recovery against a power loss at every step, on a disk in memory that knows what
# is durable: every crash state opened through every name and saved again.
optswitch_test(tst_power_loss SOURCES tst_power_loss.cpp power_loss_disk.cpp)
if(WIN32)
  # Under Wine every file operation of these two suites costs a round trip to the Wine server,
  # and each runs some thousand saves.
  set_tests_properties(tst_save_faults tst_power_loss PROPERTIES TIMEOUT 900)
endif()

# The window's logic with a recording view: no toolkit.
if(TARGET optswitch_window)
  optswitch_test(tst_window_logic SOURCES tst_window_logic.cpp LIBRARIES optswitch_window)
endif()

# The core where the systems differ most: path forms, names in every script, devices; on Windows
# long paths, busy files, names in the ANSI code page, a half-finished replacement.
optswitch_test(core_driver SOURCES core_driver.cpp)

if(WIN32)
  # The Windows program end to end: the script runs it through the same Wine wrapper. It starts
  # a few hundred Wine processes (the saves-at-once loop alone some 120), hence the long timeout.
  add_test(NAME e2e_cli COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e_cli.sh $<TARGET_FILE:optswitch-cli>)
  set_tests_properties(e2e_cli PROPERTIES
    ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 600)
  optswitch_test_label(e2e_cli wine)
  # A save killed half-way through ReplaceFile, finished by the next run of the program.
  add_test(NAME e2e_half_replacement_windows COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e_half_replacement_windows.sh
    $<TARGET_FILE:optswitch-cli>)
  set_tests_properties(e2e_half_replacement_windows PROPERTIES
    ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 120)
  optswitch_test_label(e2e_half_replacement_windows wine)
endif()

# The text module, and config.ini and profile files as Windows editors write them.
optswitch_test(tst_text SOURCES tst_text.cpp)
optswitch_test(tst_config_input SOURCES tst_config_input.cpp)

# The log's time stamps in the user's Hungarian settings (under Wine in the Windows build).
add_executable(date_time_driver ${PROJECT_SOURCE_DIR}/tests/date_time_driver.cpp)
target_link_libraries(date_time_driver PRIVATE optswitch_core)
optswitch_test_program(LOCALEDEF localedef PACKAGE libc-bin TESTS tst_date_time)
if(LOCALEDEF)
  add_test(NAME tst_date_time COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tst_date_time.sh $<TARGET_FILE:date_time_driver>)
  optswitch_test_label(tst_date_time fast)
  if(WIN32)
    set_tests_properties(tst_date_time PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 120)
  endif()
endif()

# Ctrl+C during a save on Windows, sent to a saving process of its own.
if(WIN32)
  add_executable(save_interrupt_windows ${PROJECT_SOURCE_DIR}/tests/save_interrupt_windows.cpp)
  target_link_libraries(save_interrupt_windows PRIVATE optswitch_core)
  add_test(NAME save_interrupt_windows COMMAND save_interrupt_windows)
  optswitch_test_label(save_interrupt_windows wine)
  set_tests_properties(save_interrupt_windows PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 300)
endif()
