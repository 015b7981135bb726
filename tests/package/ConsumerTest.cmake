# Script mode: install, build the consumer with CMake and with pkg-config,
# run both.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run(${CMAKE_COMMAND} --install "${VELCORE_BINARY_DIR}" --prefix "${prefix}")

# Public headers only: the halves of one operating system stay out.
file(GLOB_RECURSE implementation_headers "${prefix}/include/*_POSIX.h" "${prefix}/include/*_WIN32.h")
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
  # Windows: the consumer is built with the same toolchain and runs under
  # Wine with the DLLs of the install (and of the dependencies) only.
  set(cross_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DVELCORE_MINGW_DEPS=${MINGW_DEPS}"
      "-DCMAKE_FIND_ROOT_PATH=${prefix}")
  set(ENV{VELCORE_WINE_DLL_PATH} "Z:${prefix}/bin;Z:${MINGW_DEPS}/bin;")
  foreach(installed bin/libvelcore.dll bin/libvelcore_platform.dll lib/libvelcore.dll.a)
    if(NOT EXISTS "${prefix}/${installed}")
      message(FATAL_ERROR "${installed} is not installed")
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
