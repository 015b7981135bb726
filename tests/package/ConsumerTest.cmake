# SPDX-License-Identifier: BSL-1.0
# Script mode: install, build the consumer with CMake and with pkg-config,
# run both.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run(${CMAKE_COMMAND} --install "${VELCORE_BINARY_DIR}" --prefix "${prefix}")

# Public headers only: the halves of one operating system stay out (a
# Windows install also carries Poco's headers, which have such halves).
file(GLOB_RECURSE implementation_headers "${prefix}/include/velcore/*_POSIX.h" "${prefix}/include/velcore/*_WIN32.h")
if(implementation_headers)
  message(FATAL_ERROR "implementation headers installed: ${implementation_headers}")
endif()
set(expected include/velcore/Version.h)
if(NOT EMULATOR) # a cross build has no manual page and no bash completion
  list(APPEND expected share/man/man1/velcore.1 share/bash-completion/completions/velcore)
endif()
foreach(installed IN LISTS expected)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "${installed} is not installed")
  endif()
endforeach()

set(cross_args)
if(EMULATOR)
  # Windows: the install carries its dependencies and the toolchain files.
  # The consumer is built with the installed toolchain file of its width,
  # which takes the install as the dependencies' folder, and runs under
  # Wine with the install's DLLs only.
  get_filename_component(toolchain_name "${TOOLCHAIN}" NAME)
  set(cross_args "-DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/velcore/${toolchain_name}")
  set(ENV{VELCORE_WINE_DLL_PATH} "Z:${prefix}/bin;")
  foreach(installed bin/libvelcore.dll bin/libvelcore_platform.dll lib/libvelcore.dll.a
                    bin/libPocoFoundation.dll bin/libPocoUtil.dll bin/libPocoXML.dll bin/libPocoJSON.dll
                    bin/libPocoCrypto.dll bin/libxml2.dll bin/libstdc++-6.dll bin/libwinpthread-1.dll
                    lib/cmake/velcore/${toolchain_name} cmake/PocoConfig.cmake include/Poco/Foundation.h)
    if(NOT EXISTS "${prefix}/${installed}")
      message(FATAL_ERROR "${installed} is not installed")
    endif()
  endforeach()
  # Their names differ between the widths.
  foreach(pattern libcrypto-3*.dll libssl-3*.dll libgcc_s_*-1.dll)
    file(GLOB installed "${prefix}/bin/${pattern}")
    if(NOT installed)
      message(FATAL_ERROR "bin/${pattern} is not installed")
    endif()
  endforeach()
endif()
run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}/consumer"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release ${cross_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
if(EMULATOR)
  run(${EMULATOR} "${WORK_DIR}/consumer/velcore_consumer.exe")
else()
  run("${WORK_DIR}/consumer/velcore_consumer")
endif()
if(NOT LAST_OUTPUT MATCHES "velcore [0-9]+\\.[0-9]+\\.[0-9]+ items=2 visible=1")
  message(FATAL_ERROR "unexpected consumer output: ${LAST_OUTPUT}")
endif()

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG AND NOT EMULATOR)
  file(GLOB_RECURSE pc_files "${prefix}/*/velcore.pc")
  list(GET pc_files 0 pc_file)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  run(${PKG_CONFIG} --cflags --libs velcore)
  string(STRIP "${LAST_OUTPUT}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # As the README shows: the run-time linker finds the libraries through
  # the rpath named from the package's libdir.
  include("${CMAKE_CURRENT_LIST_DIR}/HeaderHygiene.cmake")
  run(${PKG_CONFIG} --variable=libdir velcore)
  string(STRIP "${LAST_OUTPUT}" libdir)
  run(${CXX} -std=c++17 "${CONSUMER_SOURCE_DIR}/main.cpp" ${flags} "-Wl,-rpath,${libdir}"
      -o "${WORK_DIR}/pkgconfig_consumer")
  run("${WORK_DIR}/pkgconfig_consumer")
  if(NOT LAST_OUTPUT MATCHES "velcore [0-9]+\\.[0-9]+\\.[0-9]+ items=2 visible=1")
    message(FATAL_ERROR "unexpected pkg-config consumer output: ${LAST_OUTPUT}")
  endif()
endif()
