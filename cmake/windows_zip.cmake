# SPDX-License-Identifier: MIT
# The Windows download, optswitch-VERSION-windows-x86_64.zip (CPack): both programs in one folder beside
# the demo config.ini and Profiles, a README.txt and a LICENSE.txt, both with Windows line endings.
# Each program carries a version resource, so the file's properties show the version and what it is.
function(optswitch_version_resource target description)
  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/src/win32/version.rc.in ${PROJECT_BINARY_DIR}/${target}-version.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/${target}-version.rc)
endfunction()
optswitch_version_resource(optswitch "optswitch - switch on/off options in profile files")
optswitch_version_resource(optswitch-cli "optswitch-cli - switch on/off options in profile files from scripts")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${packaging}/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
# LICENSE.txt: the program's licence, then the terms of what is built into the executables.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${packaging}/copyright notices)
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.in
     "${licence}\n\nThe executables also carry the MinGW-w64 runtime and GCC's runtime libraries:\n\n${notices}")
configure_file(${PROJECT_BINARY_DIR}/LICENSE.in ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS optswitch optswitch-cli RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/ DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME optswitch)
set(CPACK_PACKAGE_VENDOR "optswitch developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "optswitch-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
