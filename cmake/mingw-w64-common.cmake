# SPDX-License-Identifier: BSL-1.0
# The part of the mingw-w64 toolchain files that both widths share; the file
# of a width (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake) sets
# CMAKE_SYSTEM_PROCESSOR, VELCORE_MINGW_TRIPLE and VELCORE_MINGW_DEPS_ENV,
# then includes this one. The POSIX thread model compilers are used: GCC's
# win32 model has no std::thread or std::mutex.
#
# The dependencies (Poco, libxml2, OpenSSL, GoogleTest) are looked up in
# VELCORE_MINGW_DEPS: the folder that scripts/mingw-deps builds, or, for a
# toolchain file inside an unpacked velcore package, that package itself.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELCORE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELCORE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELCORE_MINGW_TRIPLE}-windres)

# Installed with a package (<prefix>/lib/cmake/velcore/): the package
# carries its dependencies, so it is their folder, whatever the environment
# names for builds of velcore itself.
get_filename_component(velcore_toolchain_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT VELCORE_MINGW_DEPS AND EXISTS "${velcore_toolchain_prefix}/include/velcore/Version.h")
  set(VELCORE_MINGW_DEPS "${velcore_toolchain_prefix}")
endif()
if(NOT VELCORE_MINGW_DEPS AND DEFINED ENV{${VELCORE_MINGW_DEPS_ENV}})
  set(VELCORE_MINGW_DEPS "$ENV{${VELCORE_MINGW_DEPS_ENV}}")
endif()
set(VELCORE_MINGW_DEPS "${VELCORE_MINGW_DEPS}" CACHE PATH
  "Folder of the cross-built Windows dependencies (scripts/mingw-deps prints it)")
# try_compile projects read this file again: hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELCORE_MINGW_DEPS)

# A cache of the other width links, then fails at run time: refuse it here.
if(VELCORE_MINGW_DEPS AND EXISTS "${VELCORE_MINGW_DEPS}/versions")
  file(STRINGS "${VELCORE_MINGW_DEPS}/versions" velcore_deps_arch REGEX "^arch ")
  if(velcore_deps_arch AND NOT velcore_deps_arch STREQUAL "arch ${CMAKE_SYSTEM_PROCESSOR}")
    message(FATAL_ERROR "${VELCORE_MINGW_DEPS} holds the dependencies for "
      "'${velcore_deps_arch}', not for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()

# Searches stay inside these folders (and any given on the command line, such
# as the prefix of an installed velcore): never the build machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH "${VELCORE_MINGW_DEPS}" /usr/${VELCORE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VELCORE_MINGW_DEPS)
  list(APPEND CMAKE_PREFIX_PATH "${VELCORE_MINGW_DEPS}")
  set(OPENSSL_ROOT_DIR "${VELCORE_MINGW_DEPS}")
endif()
# mingw-w64's headers are lower case; Poco's include <Winsock2.h> and
# <Iphlpapi.h>. The cache holds a folder of links with those spellings.
if(VELCORE_MINGW_DEPS AND EXISTS "${VELCORE_MINGW_DEPS}/include/mixedcase")
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${VELCORE_MINGW_DEPS}/include/mixedcase")
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${VELCORE_MINGW_DEPS}/include/mixedcase")
endif()
