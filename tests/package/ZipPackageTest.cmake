# SPDX-License-Identifier: BSL-1.0
# Script mode, Windows builds: makes the packages with CPack, unpacks the
# main zip into a scratch folder and uses it as a person who was handed it
# would: the tool runs from its bin folder in a fresh Wine prefix with
# nothing on WINEPATH, and a small consumer builds against the folder alone
# (its toolchain file, its CMake packages) and runs with its DLLs. The debug
# zip holds the debug information that the binaries of the main zip name.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run(${CPACK_COMMAND} -G ZIP --config "${VELCORE_BINARY_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/cpack")
set(name "velcore-${VERSION}-${WIDTH}")
foreach(zip "${name}.zip" "${name}-debug.zip")
  if(NOT EXISTS "${WORK_DIR}/cpack/${zip}")
    file(GLOB made "${WORK_DIR}/cpack/*")
    message(FATAL_ERROR "${zip} was not made (made: ${made})")
  endif()
endforeach()

set(unpacked "${WORK_DIR}/unpacked")
file(MAKE_DIRECTORY "${unpacked}" "${WORK_DIR}/debug")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK_DIR}/cpack/${name}.zip" WORKING_DIRECTORY "${unpacked}"
  RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK_DIR}/cpack/${name}-debug.zip"
  WORKING_DIRECTORY "${WORK_DIR}/debug" RESULT_VARIABLE debug_rc)
if(NOT rc EQUAL 0 OR NOT debug_rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack the zips")
endif()
set(root "${unpacked}/${name}")

# What a consumer needs, and nothing of the build machine's: the toolchain
# files, the dependencies' CMake packages, headers and import libraries.
foreach(expected bin/velcore.exe bin/libvelcore.dll bin/libvelcore_platform.dll lib/libvelcore.dll.a
                 lib/libvelcore_platform.dll.a include/velcore/Version.h lib/cmake/velcore/velcoreConfig.cmake
                 lib/cmake/velcore/${TOOLCHAIN_NAME} lib/pkgconfig/velcore.pc cmake/PocoConfig.cmake
                 include/Poco/Foundation.h include/libxml2/libxml/xpath.h include/openssl/evp.h
                 lib/libPocoFoundation.dll.a lib/libxml2.dll.a lib/libcrypto.dll.a)
  if(NOT EXISTS "${root}/${expected}")
    message(FATAL_ERROR "${expected} is not in ${name}.zip")
  endif()
endforeach()
file(GLOB_RECURSE unwanted "${root}/*.debug" "${root}/include/gtest/*" "${root}/include/mixedcase/*")
if(unwanted)
  message(FATAL_ERROR "${name}.zip holds what it should not: ${unwanted}")
endif()

# Each binary's debug information is in the debug zip, and the binary names
# it in its debug link instead of carrying it.
foreach(binary bin/velcore.exe bin/libvelcore.dll bin/libvelcore_platform.dll)
  get_filename_component(file_name "${binary}" NAME)
  if(NOT EXISTS "${WORK_DIR}/debug/${name}/${binary}.debug")
    message(FATAL_ERROR "${binary}.debug is not in ${name}-debug.zip")
  endif()
  run(${OBJDUMP} -h "${root}/${binary}")
  if(NOT LAST_OUTPUT MATCHES "\\.gnu_debuglink" OR LAST_OUTPUT MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary}: no debug link, or debug information left in it:\n${LAST_OUTPUT}")
  endif()
  run(${OBJDUMP} -h "${WORK_DIR}/debug/${name}/${binary}.debug")
  if(NOT LAST_OUTPUT MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary}.debug holds no debug information")
  endif()
endforeach()

# The tool from its own folder, in a prefix of its own, with nothing on
# WINEPATH: every DLL it needs must be beside it.
set(ENV{VELCORE_WINE_PREFIX} "${WORK_DIR}/wine")
set(ENV{VELCORE_WINE_DLL_PATH} "")
unset(ENV{WINEPATH})
run(${EMULATOR} "${root}/bin/velcore.exe" --version)
if(NOT LAST_OUTPUT MATCHES "${VERSION}")
  message(FATAL_ERROR "velcore --version printed: ${LAST_OUTPUT}")
endif()

file(WRITE "${WORK_DIR}/config.xml" "<?xml version=\"1.0\"?>\n<cfg><ecu name=\"motor\">old</ecu></cfg>\n")
run(${EMULATOR} "${root}/bin/velcore.exe" xpath set "Z:${WORK_DIR}/config.xml" "/cfg/ecu[@name='motor']" "new value")
run(${EMULATOR} "${root}/bin/velcore.exe" xpath get "Z:${WORK_DIR}/config.xml" "/cfg/ecu[@name='motor']")
if(NOT LAST_OUTPUT MATCHES "^new value")
  message(FATAL_ERROR "xpath get after set printed: ${LAST_OUTPUT}")
endif()

set(ENV{VELCORE_PASSPHRASE} "handed over")
run(${EMULATOR} "${root}/bin/velcore.exe" cipher encrypt --cipher aes-256-cbc "Round trip")
string(STRIP "${LAST_OUTPUT}" encrypted)
run(${EMULATOR} "${root}/bin/velcore.exe" cipher decrypt --cipher aes-256-cbc "${encrypted}")
if(NOT LAST_OUTPUT STREQUAL "Round trip")
  message(FATAL_ERROR "cipher decrypt of ${encrypted} printed: ${LAST_OUTPUT}")
endif()
unset(ENV{VELCORE_PASSPHRASE})

# A consumer built against the unpacked folder alone: its toolchain file
# takes the folder as the dependencies' one.
run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}/consumer" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_TOOLCHAIN_FILE=${root}/lib/cmake/velcore/${TOOLCHAIN_NAME}" "-DCMAKE_PREFIX_PATH=${root}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
set(ENV{VELCORE_WINE_DLL_PATH} "Z:${root}/bin;")
run(${EMULATOR} "${WORK_DIR}/consumer/velcore_consumer.exe")
if(NOT LAST_OUTPUT MATCHES "velcore ${VERSION} items=2 visible=1")
  message(FATAL_ERROR "unexpected consumer output: ${LAST_OUTPUT}")
endif()

set(ENV{WINEPREFIX} "${WORK_DIR}/wine")
execute_process(COMMAND ${WINESERVER} -k RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
