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

# The log's time stamps in the user's Hungarian settings (under Wine in the Windows build).
add_executable(date_time_driver ${PROJECT_SOURCE_DIR}/tests/date_time_driver.cpp)
target_link_libraries(date_time_driver PRIVATE optswitch_core)
set_target_properties(date_time_driver PROPERTIES AUTOMOC OFF)
find_program(LOCALEDEF localedef)
if(LOCALEDEF)
  add_test(NAME tst_date_time COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tst_date_time.sh $<TARGET_FILE:date_time_driver>)
  if(WIN32)
    set_tests_properties(tst_date_time PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix" TIMEOUT 120)
  endif()
endif()
