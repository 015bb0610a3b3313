# SPDX-License-Identifier: MIT
# CLI11 (Debian's libcli11-dev) parses the window's command line (optswitch-cli reads its own by
# hand: its set-up is a good part of a short run); it is header-only. Its headers lie among the
# host's C library headers, which a cross compiler must not see, so the programs get a folder of
# their own that holds CLI11's headers alone.
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(cli11_folder ${PROJECT_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_folder})
file(CREATE_LINK ${CLI11_INCLUDE_DIR}/CLI ${cli11_folder}/CLI SYMBOLIC COPY_ON_ERROR)
add_library(cli11 INTERFACE)
target_include_directories(cli11 SYSTEM INTERFACE ${cli11_folder})
