# SPDX-License-Identifier: MIT
# Writes a program's manual page with help2man, from its --help and --version (through
# cmake/help_for_help2man.sh, which gives help2man the "usage:" block in the form it takes for the
# SYNOPSIS) and the include file INCLUDE (the sections that --help leaves out: CONFIGURATION, FILES,
# EXAMPLES), then its gzip-compressed copy.
# Variables: HELP2MAN, PROGRAM, HELP_FILTER (the configured copy of help_for_help2man.sh), SUMMARY,
# INCLUDE, DATE_EPOCH (the release date, for the page's date), OUTPUT (the page, without .gz).
set(ENV{OPTSWITCH_MAN_PROGRAM} "${PROGRAM}")
# help2man dates the page from this, not from the clock: the same build makes the same page.
set(ENV{SOURCE_DATE_EPOCH} "${DATE_EPOCH}")
# The help text holds UTF-8 ("Mentés"); help2man's default locale, C, would turn it into "?".
execute_process(COMMAND "${HELP2MAN}" --no-info --locale=C.UTF-8 --section=1 "--name=${SUMMARY}"
                        "--include=${INCLUDE}" "--output=${OUTPUT}" "${HELP_FILTER}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors)
  message(FATAL_ERROR "help2man failed for ${PROGRAM} (${status}): ${errors}")
endif()
# -n: no name or time stamp inside, so the same page compresses to the same bytes.
execute_process(COMMAND gzip -9 -n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT}: ${status}")
endif()
