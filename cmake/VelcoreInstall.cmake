# SPDX-License-Identifier: BSL-1.0
# Installs the library, the platform stand-ins, their headers, a CMake
# package (find_package(velcore CONFIG) -> velcore::velcore, velcore::platform)
# and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS velcore velcore_platform
  EXPORT velcoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/velcore"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
# The stand-ins' public headers; the halves of one operating system
# (x_POSIX.h, x_WIN32.h) are their implementation and stay out.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/platform/"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velcore/platform
  FILES_MATCHING PATTERN "*.h"
  PATTERN "*_POSIX.h" EXCLUDE
  PATTERN "*_WIN32.h" EXCLUDE)

set(VELCORE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/velcore)
install(EXPORT velcoreTargets NAMESPACE velcore:: DESTINATION ${VELCORE_CMAKE_DIR})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/velcoreConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/velcoreConfig.cmake"
  INSTALL_DESTINATION ${VELCORE_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/velcoreConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/velcoreConfig.cmake" "${PROJECT_BINARY_DIR}/velcoreConfigVersion.cmake"
  DESTINATION ${VELCORE_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so the package can be
# installed under any prefix.
file(RELATIVE_PATH VELCORE_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" VELCORE_PC_TO_PREFIX "${VELCORE_PC_TO_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/velcore.pc.in" "${PROJECT_BINARY_DIR}/velcore.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/velcore.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# A Windows build carries what it runs with and what a consumer builds
# with: the dependencies' DLLs beside the library (Poco's, libxml2,
# libcrypto, libssl, and the compiler's libstdc++, libgcc and winpthread),
# so the bin folder runs on a machine that has nothing else; their headers,
# import libraries and CMake packages; and the toolchain files, which take
# the package itself as the dependencies' folder. GoogleTest, static
# libraries and the dependencies' pkg-config files (which name the folder
# they were built in) stay out.
if(WIN32 AND VELCORE_MINGW_DEPS)
  install(DIRECTORY "${VELCORE_MINGW_DEPS}/bin/" DESTINATION ${CMAKE_INSTALL_BINDIR}
    FILES_MATCHING PATTERN "*.dll")
  install(DIRECTORY "${VELCORE_MINGW_DEPS}/include/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    PATTERN "mixedcase" EXCLUDE
    PATTERN "gtest" EXCLUDE
    PATTERN "gmock" EXCLUDE)
  install(DIRECTORY "${VELCORE_MINGW_DEPS}/lib/" DESTINATION ${CMAKE_INSTALL_LIBDIR}
    FILES_MATCHING
    PATTERN "*.dll.a"
    PATTERN "libxml2-*/*.cmake"
    PATTERN "GTest" EXCLUDE
    PATTERN "pkgconfig" EXCLUDE)
  # Poco keeps its CMake package in <prefix>/cmake on Windows.
  install(DIRECTORY "${VELCORE_MINGW_DEPS}/cmake/" DESTINATION cmake
    FILES_MATCHING PATTERN "Poco*.cmake")
  install(FILES
      "${PROJECT_SOURCE_DIR}/cmake/mingw-w64-common.cmake"
      "${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
      "${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686.cmake"
    DESTINATION ${VELCORE_CMAKE_DIR})
elseif(WIN32)
  message(STATUS "VELCORE_MINGW_DEPS is not set: the install leaves out the dependencies' DLLs")
endif()
