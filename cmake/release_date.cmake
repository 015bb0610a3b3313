# SPDX-License-Identifier: MIT
# The release date of this version, from its heading in CHANGELOG.md ("## [0.1.0] - 2026-12-15"): the
# AppStream release entry and the Debian changelog carry it. A version without a heading there stops
# the configuration, so no release goes out without its notes.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_heading
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT release_heading)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for this version")
endif()
string(REGEX MATCH "[0-9-]+$" OPTSWITCH_RELEASE_DATE "${release_heading}")
