# SPDX-License-Identifier: BSL-1.0
# Script mode: configure a C++-only parent project that adds velcore with
# add_subdirectory, check that only the two libraries came with it, build it
# and run the consumer.
file(REMOVE_RECURSE "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}"
    "-DVELCORE_SOURCE_DIR=${VELCORE_SOURCE_DIR}" "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Release)
foreach(expected
    "subproject targets: [velcore;velcore_platform]"
    "enabled languages: [CXX]"
    "GTest searched: []")
  string(FIND "${LAST_OUTPUT}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configure output lacks '${expected}':\n${LAST_OUTPUT}")
  endif()
endforeach()
if(LAST_ERROR MATCHES "CMake Warning")
  message(FATAL_ERROR "configuring the subproject warns:\n${LAST_ERROR}")
endif()

run(${CMAKE_COMMAND} --build "${WORK_DIR}" --parallel ${JOBS})
run("${WORK_DIR}/velcore_consumer")
if(NOT LAST_OUTPUT MATCHES "velcore [0-9]+\\.[0-9]+\\.[0-9]+ items=2 visible=1")
  message(FATAL_ERROR "unexpected consumer output: ${LAST_OUTPUT}")
endif()
