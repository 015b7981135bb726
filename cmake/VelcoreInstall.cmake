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
