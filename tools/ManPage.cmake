# Script mode: writes the manual page OUTPUT from TEMPLATE and the help texts
# that the tool TOOL prints, so that page and help never differ.
#   cmake -DTOOL=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -P ManPage.cmake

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
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

tool_output(general --help)
roff_lines(VELCORE_GENERAL_HELP "${general}")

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
  string(APPEND VELCORE_COMMAND_HELP ".SS ${name}\n.nf\n${lines}\n.fi\n")
endforeach()
string(REGEX REPLACE "\n$" "" VELCORE_COMMAND_HELP "${VELCORE_COMMAND_HELP}")

set(VELCORE_VERSION "${VERSION}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
