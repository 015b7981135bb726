# SPDX-License-Identifier: BSL-1.0
# Runs the Windows programs of a cross build under Wine: a wrapper script in
# the build folder becomes CMAKE_CROSSCOMPILING_EMULATOR, so ctest (and test
# discovery) start every test executable through it. The build has a Wine
# prefix of its own (build/<preset>/wine), so builds never share one.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
# The loader of the program's width: wine64 for x86-64; for i686 the 32-bit
# loader of the machine's wine32 (Debian's /usr/bin/wine picks it too). A
# 64-bit prefix runs both, a 32-bit program as under WoW64.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(VELCORE_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(VELCORE_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
else()
  find_program(VELCORE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
endif()
find_program(VELCORE_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELCORE_WINE)
  message(STATUS "Wine not found: the tests build but cannot run here")
  return()
endif()

# Every folder that holds a DLL of this build or of its dependencies.
set(VELCORE_WINE_PATH_LIST
  "${CMAKE_BINARY_DIR}/platform"
  "${CMAKE_BINARY_DIR}/src"
  "${VELCORE_MINGW_DEPS}/bin")
set(VELCORE_WINEPATH "")
foreach(dir IN LISTS VELCORE_WINE_PATH_LIST)
  string(APPEND VELCORE_WINEPATH "Z:${dir};")
endforeach()
set(VELCORE_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
# The loader runs with address randomisation off where setarch can do it:
# Debian's Wine 8 has no preloader to keep the loader's own heap away from
# the addresses every Windows process needs (0x7ffe0000, the shared user
# data), and about one start in 4,000 then fails.
find_program(VELCORE_SETARCH NAMES setarch NO_CMAKE_FIND_ROOT_PATH)
if(VELCORE_SETARCH)
  set(VELCORE_WINE_LAUNCHER "${VELCORE_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R")
else()
  set(VELCORE_WINE_LAUNCHER "")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
