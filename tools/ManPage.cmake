# SPDX-License-Identifier: BSL-1.0
# Script mode: writes the manual page OUTPUT from TEMPLATE and the help texts
# that the tool TOOL prints, so that page and help never differ.
#   cmake -DTOOL=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DDATADIR=... -P ManPage.cmake

function(tool_output out)
  execute_process(COMMAND "${TOOL}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "velcore ${ARGN} failed (${rc}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff lines in no-fill mode: backslashes and hyphens escaped, a
# line that starts with a control character made ordinary.
function(roff_lines out text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}\n.fi" PARENT_SCOPE)
endfunction()

# The part of the general help that the regular expression's first group
# matches, as roff lines; the page's section that it fills is named in the
# error when the help no longer has it.
function(help_part out regex section)
  if(NOT general MATCHES "${regex}")
    message(FATAL_ERROR "the general help has no part for ${section}:\n${general}")
  endif()
  roff_lines(lines "${CMAKE_MATCH_1}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

tool_output(general --help)

# The general help's parts, in its order, each under the section it
# belongs to; the headings "commands:", "exit status:" and "environment:"
# are the sections' own.
help_part(VELCORE_DESCRIPTION "^usage: [^\n]*\n\n(.*)\n\ncommands:\n" DESCRIPTION)
help_part(VELCORE_COMMANDS "\ncommands:\n(.*)\n\noptions of every command:\n" COMMANDS)
help_part(VELCORE_OPTIONS "\n\n(options of every command:\n.*)\n\nexit status:\n" OPTIONS)
help_part(VELCORE_EXIT_STATUS "\nexit status:\n(.*)\n\nenvironment:\n" "EXIT STATUS")
help_part(VELCORE_ENVIRONMENT "\nenvironment:\n(.*)$" ENVIRONMENT)

# The commands are the indented names under "commands:" of the general help.
string(REGEX MATCH "\ncommands:\n(  [a-z]+[^\n]*\n)+" listing "${general}")
string(REGEX MATCHALL "\n  [a-z]+" names "${listing}")
if(NOT names)
  message(FATAL_ERROR "the general help lists no commands:\n${general}")
endif()
set(VELCORE_COMMAND_HELP "")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  tool_output(help ${name} --help)
  roff_lines(lines "${help}")
  string(APPEND VELCORE_COMMAND_HELP ".SS ${name}\n${lines}\n")
endforeach()
string(REGEX REPLACE "\n$" "" VELCORE_COMMAND_HELP "${VELCORE_COMMAND_HELP}")

set(VELCORE_VERSION "${VERSION}")
string(REPLACE "-" "\\-" VELCORE_DATADIR "${DATADIR}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
