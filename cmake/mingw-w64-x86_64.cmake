# Cross-builds for 64-bit Windows with mingw-w64's POSIX thread model
# compilers (GCC's win32 model has no std::thread or std::mutex). The
# dependencies (Poco, libxml2, OpenSSL, GoogleTest) are looked up in
# VELCORE_MINGW_DEPS, the folder that scripts/mingw-deps builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELCORE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELCORE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELCORE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELCORE_MINGW_TRIPLE}-windres)

if(NOT VELCORE_MINGW_DEPS AND DEFINED ENV{VELCORE_MINGW_DEPS})
  set(VELCORE_MINGW_DEPS "$ENV{VELCORE_MINGW_DEPS}")
endif()
set(VELCORE_MINGW_DEPS "${VELCORE_MINGW_DEPS}" CACHE PATH
  "Folder of the cross-built Windows dependencies (scripts/mingw-deps prints it)")
# try_compile projects read this file again: hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELCORE_MINGW_DEPS)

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
