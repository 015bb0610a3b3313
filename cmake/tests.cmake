# SPDX-License-Identifier: MIT
# What every test of the project is given: one label, which says which test preset of
# CMakePresets.json runs it, and the tools it needs, found here or named as missing.
#
# A new test is added in one place: its add_test (or optswitch_test) call, followed by
# optswitch_test_label(NAME LABEL); a tool it needs is found with optswitch_test_program. The
# configuration stops when a test has no label, so none is left out of every preset.

# The test command (scripts/test.sh) turns this on: a test whose tool is missing then stops the
# configuration, naming the tool, instead of being left out of the run without a word.
option(OPTSWITCH_REQUIRE_ALL_TESTS "Stop the configuration when a tool that a test needs is missing" OFF)

# The labels, one per test, each run by the test preset of its name:
#   fast  the core's suites, the window's logic and optswitch-cli end to end: the working loop, in
#         well under 3 minutes on 2 cores (ctest --preset fast)
#   gui   the Qt window offscreen and on Xvfb, the built window driven by X events and through AT-SPI
#   slow  the saves under injected faults (strace), many saves at once by the built programs, the
#         window's save against optswitch-cli's
#   wine  every test of the Windows cross build, run under Wine (ctest --preset wine)
set(OPTSWITCH_TEST_LABELS fast gui slow wine)

# Gives TEST its LABEL, one of the above. In the Windows cross build every test runs under Wine, so
# its label is wine whatever the call names: the portable suites are fast natively, wine there.
function(optswitch_test_label test label)
  if(NOT label IN_LIST OPTSWITCH_TEST_LABELS)
    message(FATAL_ERROR "Test ${test}: unknown label \"${label}\"; the labels are ${OPTSWITCH_TEST_LABELS}")
  endif()
  if(WIN32)
    set(label wine)
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${label})
  set_property(GLOBAL APPEND PROPERTY OPTSWITCH_LABELLED_TESTS ${test})
endfunction()

# Says that TOOL, which TESTS need, is missing: a note that they are left out, or under
# OPTSWITCH_REQUIRE_ALL_TESTS an error (the configuration goes on to name every missing tool, then
# stops). PACKAGE is the Debian package that brings it (scripts/packages.sh installs it).
function(optswitch_test_tool_missing tool package tests)
  list(JOIN tests ", " tests)
  set(text "${tool} not found")
  if(package)
    string(APPEND text " (Debian package ${package})")
  endif()
  if(OPTSWITCH_REQUIRE_ALL_TESTS)
    message(SEND_ERROR "${text}, which ${tests} need. OPTSWITCH_REQUIRE_ALL_TESTS is ON: install it "
                       "(scripts/test.sh does), or configure with -DOPTSWITCH_REQUIRE_ALL_TESTS=OFF to leave them out.")
  else()
    # A note, not a warning: a build for the demo (scripts/run.sh) installs no test tools.
    message(STATUS "${text}: ${tests} left out.")
  endif()
endfunction()

# find_program(VARIABLE PROGRAM) for the tests named: optswitch_test_program(VARIABLE PROGRAM
# [PACKAGE package] TESTS name...). Guard the tests with if(VARIABLE).
function(optswitch_test_program variable program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PACKAGE" "TESTS")
  find_program(${variable} ${program})
  if(NOT ${variable})
    optswitch_test_tool_missing("${program}" "${arg_PACKAGE}" "${arg_TESTS}")
  endif()
endfunction()

# Called once at the end of the top CMakeLists.txt: every test of every folder has its label.
function(optswitch_check_test_labels)
  get_property(labelled GLOBAL PROPERTY OPTSWITCH_LABELLED_TESTS)
  set(folders ${PROJECT_SOURCE_DIR})
  set(unlabelled)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
    foreach(test IN LISTS tests)
      if(NOT test IN_LIST labelled)
        list(APPEND unlabelled ${test})
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  if(unlabelled)
    message(FATAL_ERROR "Tests without a label: ${unlabelled}. Give each one with "
                        "optswitch_test_label(NAME LABEL) (cmake/tests.cmake), LABEL one of fast, gui, slow, wine.")
  endif()
endfunction()
