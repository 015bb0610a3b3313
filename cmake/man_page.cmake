# SPDX-License-Identifier: MIT
# Writes a program's manual page from its --help text followed by the sections in MORE (the same
# shape of text), then its gzip-compressed copy.
# Variables: PROGRAM, TOOL (help_to_man), NAME, VERSION, SUMMARY, MORE, OUTPUT (the page, without .gz).
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_FILE "${OUTPUT}.help" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
file(READ "${MORE}" more)
file(APPEND "${OUTPUT}.help" "${more}")
execute_process(COMMAND "${TOOL}" "${OUTPUT}.help" "${NAME}" 1 "${VERSION}" "${SUMMARY}"
                OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help_to_man failed for ${NAME}: ${status}")
endif()
# -n: no name or time stamp inside, so the same page compresses to the same bytes.
execute_process(COMMAND gzip -9 -n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT}: ${status}")
endif()
