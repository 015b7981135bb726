# SPDX-License-Identifier: BSL-1.0
# Script mode: build the Debian packages with scripts/package (which also
# checks them with lintian), unpack them into a scratch root, check what each
# package holds, build the consumer against the root with CMake and with
# pkg-config and run it, and run the packaged tool.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tmp")
set(debs "${WORK_DIR}/debs")
set(root "${WORK_DIR}/root")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

# The script's temporary copy of the sources goes into this test's folder.
set(ENV{TMPDIR} "${WORK_DIR}/tmp")
run("${VELCORE_SOURCE_DIR}/scripts/package" -j ${JOBS} --output "${debs}")

foreach(package libvelcore0 libvelcore-dev velcore-tools)
  file(GLOB deb "${debs}/${package}_*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${package} package in ${debs}, found: ${deb}")
  endif()
  set(${package}_deb "${deb}")
  run(dpkg-deb -f "${deb}" Version)
  string(STRIP "${LAST_OUTPUT}" version)
  if(NOT version MATCHES "^${VERSION}([-+~].*)?$")
    message(FATAL_ERROR "${package} is at version ${version}, the library at ${VERSION}")
  endif()
  run(dpkg -x "${deb}" "${root}")
endforeach()

# libvelcore0: both libraries under their SONAME, and a symbols file that
# names both.
file(GLOB libdir "${root}/usr/lib/*/libvelcore.so.0")
if(NOT libdir)
  message(FATAL_ERROR "libvelcore0 holds no libvelcore.so.0")
endif()
get_filename_component(libdir "${libdir}" DIRECTORY)
foreach(soname libvelcore.so.0 libvelcore_platform.so.0)
  run(readelf -d "${libdir}/${soname}")
  if(NOT LAST_OUTPUT MATCHES "Library soname: \\[${soname}\\]")
    message(FATAL_ERROR "${soname} has another SONAME:\n${LAST_OUTPUT}")
  endif()
  if(LAST_OUTPUT MATCHES "R(UN)?PATH")
    message(FATAL_ERROR "the packaged ${soname} has a library search path:\n${LAST_OUTPUT}")
  endif()
endforeach()
run(dpkg-deb -I "${libvelcore0_deb}" symbols)
foreach(library libvelcore.so.0 libvelcore_platform.so.0)
  if(NOT LAST_OUTPUT MATCHES "(^|\n)${library} libvelcore0 #MINVER#\n")
    message(FATAL_ERROR "the symbols file of libvelcore0 names no ${library}:\n${LAST_OUTPUT}")
  endif()
endforeach()

# libvelcore-dev: what a host builds with, and none of the run-time files.
run(dpkg -x "${libvelcore-dev_deb}" "${WORK_DIR}/dev-only")
file(GLOB_RECURSE runtime_files "${WORK_DIR}/dev-only/*.so.*")
if(runtime_files)
  message(FATAL_ERROR "libvelcore-dev holds run-time libraries: ${runtime_files}")
endif()
foreach(installed usr/include/velcore/Version.h usr/include/velcore/platform/VelCtxt/C_GlobalContext.h)
  if(NOT EXISTS "${root}/${installed}")
    message(FATAL_ERROR "${installed} is not in libvelcore-dev")
  endif()
endforeach()

# velcore-tools: the tool, its manual page and its bash completion.
run(dpkg-deb -f "${velcore-tools_deb}" Depends)
if(NOT LAST_OUTPUT MATCHES "libvelcore0 \\(>= ${VERSION}\\)")
  message(FATAL_ERROR "velcore-tools does not depend on libvelcore0 (>= ${VERSION}): ${LAST_OUTPUT}")
endif()
set(ENV{LD_LIBRARY_PATH} "${libdir}")
run("${root}/usr/bin/velcore" --version)
if(NOT LAST_OUTPUT STREQUAL "velcore ${VERSION}\n")
  message(FATAL_ERROR "the packaged tool says: ${LAST_OUTPUT}")
endif()
unset(ENV{LD_LIBRARY_PATH})
if(NOT EXISTS "${root}/usr/share/man/man1/velcore.1.gz")
  message(FATAL_ERROR "velcore-tools holds no manual page velcore.1.gz")
endif()
file(READ "${root}/usr/share/bash-completion/completions/velcore" installed_completion)
file(READ "${VELCORE_SOURCE_DIR}/tools/velcore.bash-completion" source_completion)
if(NOT installed_completion STREQUAL source_completion)
  message(FATAL_ERROR "velcore-tools holds another bash completion than tools/velcore.bash-completion")
endif()

# A consumer built with CMake against the root: the package config found
# there, the program run with the root's libraries (its build rpath).
run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}/consumer"
    "-DCMAKE_PREFIX_PATH=${root}/usr" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_COMPILER=${CXX}")
file(STRINGS "${WORK_DIR}/consumer/CMakeCache.txt" velcore_dir REGEX "^velcore_DIR:")
if(NOT velcore_dir MATCHES "=${root}/usr/lib/")
  message(FATAL_ERROR "the consumer found velcore outside the scratch root: ${velcore_dir}")
endif()
run(${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
run("${WORK_DIR}/consumer/velcore_consumer")
if(NOT LAST_OUTPUT MATCHES "velcore ${VERSION} items=2 visible=1")
  message(FATAL_ERROR "unexpected consumer output: ${LAST_OUTPUT}")
endif()

# The same consumer built with pkg-config, as the README shows.
set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
run(pkg-config --variable=libdir velcore)
string(STRIP "${LAST_OUTPUT}" pc_libdir)
get_filename_component(pc_libdir_real "${pc_libdir}" REALPATH)
if(NOT pc_libdir_real STREQUAL libdir)
  message(FATAL_ERROR "pkg-config names the libraries in ${pc_libdir}, not in ${libdir}")
endif()
run(pkg-config --cflags --libs velcore)
string(STRIP "${LAST_OUTPUT}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++17 "${CONSUMER_SOURCE_DIR}/main.cpp" ${flags} "-Wl,-rpath,${pc_libdir}"
    -o "${WORK_DIR}/pkgconfig_consumer")
run("${WORK_DIR}/pkgconfig_consumer")
if(NOT LAST_OUTPUT MATCHES "velcore ${VERSION} items=2 visible=1")
  message(FATAL_ERROR "unexpected pkg-config consumer output: ${LAST_OUTPUT}")
endif()
