# SPDX-License-Identifier: MIT
# What `cmake --install` puts where (GNU directory names), and the packages CPack builds from it:
# a Debian package for the system, and a portable .tar.gz that unpacks to one folder holding both
# programs beside a config.ini and its profiles, ready to run where it lies.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(OPTSWITCH_APP_ID org.optswitch.optswitch)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# Manual pages, written by help2man from each program's --help and --version at build time so that
# they say the same, and after them the sections that --help leaves out, in roff (packaging/man/,
# help2man include files): the config.ini format and the files, which both pages share, and each
# program's examples. Dated from the release date, not the clock.
find_program(HELP2MAN help2man REQUIRED)
set(man_folder ${PROJECT_BINARY_DIR}/man)
set(man_pages)
configure_file(${PROJECT_SOURCE_DIR}/cmake/help_for_help2man.sh ${man_folder}/help_for_help2man.sh COPYONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND date -u -d "${OPTSWITCH_RELEASE_DATE} 12:00" +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The demo folder as the programs name it in their first-run help (src/core/CMakeLists.txt).
set(DEMO_FOLDER ${CMAKE_INSTALL_FULL_DATADIR}/optswitch/demo)
foreach(page IN ITEMS
    "optswitch|switch declared on/off options in per-profile text files"
    "optswitch-cli|list, show and switch the options of optswitch profiles from scripts")
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 program)
  list(GET page 1 summary)
  set(sections ${packaging}/man/configuration.h2m ${packaging}/man/${program}-examples.h2m)
  set(include_text)
  foreach(section IN LISTS sections)
    file(READ ${section} text)
    string(APPEND include_text "${text}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${man_folder}/${program}.h2m CONTENT "${include_text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sections} ${PROJECT_SOURCE_DIR}/cmake/help_for_help2man.sh)
  add_custom_command(OUTPUT ${man_folder}/${program}.1.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
            -DHELP_FILTER=${man_folder}/help_for_help2man.sh -DSUMMARY=${summary} -DINCLUDE=${man_folder}/${program}.h2m
            -DDATE_EPOCH=${release_epoch} -DOUTPUT=${man_folder}/${program}.1 -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake ${man_folder}/${program}.h2m
            ${man_folder}/help_for_help2man.sh
    COMMENT "Manual page ${program}(1)"
    VERBATIM)
  list(APPEND man_pages ${man_folder}/${program}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

# The maintainer, named in the Debian package and its changelog; the project's address is written here only.
set(OPTSWITCH_MAINTAINER "optswitch developers <optswitch@example.org>" CACHE STRING
    "Maintainer named in the Debian package")

# The AppStream metadata and the Debian changelog carry this version and its date from CHANGELOG.md.
configure_file(${packaging}/${OPTSWITCH_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${OPTSWITCH_APP_ID}.metainfo.xml @ONLY)
execute_process(COMMAND date -u -R -d "${OPTSWITCH_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE DEBIAN_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${packaging}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
# The Debian changelog, compressed as Debian keeps it.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)

# The system install (the default component).
install(TARGETS optswitch optswitch-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/optswitch/demo)
install(FILES ${packaging}/${OPTSWITCH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${OPTSWITCH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/optswitch.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/optswitch-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME optswitch-cli)
install(FILES ${packaging}/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The portable folder: only in the .tar.gz, never in a system install.
install(TARGETS optswitch optswitch-cli RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/ DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# A stripped install (cpack, `cmake --install --strip`) also drops the sections that only say which
# compiler built the program, as Debian's own packages do; the debug symbols stay in the build folder.
function(strip_compiler_notes folder)
  foreach(program optswitch optswitch-cli)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" ${ARGN})
  endforeach()
endfunction()
strip_compiler_notes(${CMAKE_INSTALL_BINDIR})
strip_compiler_notes(. COMPONENT portable EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME optswitch)
set(CPACK_PACKAGE_VENDOR "optswitch developers")
set(CPACK_PACKAGE_CONTACT "${OPTSWITCH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "switch declared on/off options in per-profile text files")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${packaging}/description.txt)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generator.cmake)
include(CPack)
