# SPDX-License-Identifier: BSL-1.0
# Script mode: runs an example with the arguments after "--" and checks its
# exit status (STATUS) and that its output matches PATTERN (line ends as
# "\n" on every system).
#   cmake -DSTATUS=0 -DPATTERN=regex [-DEMULATOR=...] -P RunExample.cmake -- PROGRAM [ARG...]
set(command ${EMULATOR})
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator ON)
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
if(NOT rc STREQUAL "${STATUS}" OR NOT "${out}${err}" MATCHES "${PATTERN}")
  message(FATAL_ERROR "${command}: status ${rc} (expected ${STATUS}), output:\n${out}${err}")
endif()
message("${out}${err}")
