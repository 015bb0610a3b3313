# Tests that need no Qt, built for every system: natively they run as they are; in the Windows
# cross build (cmake/mingw-w64.cmake) ctest runs them under Wine, through tests/wine_run.sh.
add_executable(core_driver ${PROJECT_SOURCE_DIR}/tests/core_driver.cpp)
target_link_libraries(core_driver PRIVATE optswitch_core)
target_include_directories(core_driver PRIVATE ${PROJECT_SOURCE_DIR}/tests)
set_target_properties(core_driver PROPERTIES AUTOMOC OFF)
add_test(NAME core_driver COMMAND core_driver)

if(WIN32)
  # The Windows program end to end: the script runs it through the same Wine wrapper.
  add_test(NAME e2e_cli COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e_cli.sh $<TARGET_FILE:optswitch-cli>)
  set_tests_properties(core_driver e2e_cli PROPERTIES
    ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 300)
endif()

# The text module, and config.ini and profile files as Windows editors write them.
foreach(name tst_text tst_config_input)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/${name}.cpp ${PROJECT_SOURCE_DIR}/tests/test_files.cpp)
  target_link_libraries(${name} PRIVATE optswitch_core)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  add_test(NAME ${name} COMMAND ${name})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 300)
  endif()
endforeach()
