# SPDX-License-Identifier: BSL-1.0
# The Windows packages, made by CPack from the install (cpack, or the
# target "package", in a mingw build folder):
#   velcore-VERSION-win64.zip / velcore-VERSION-win32.zip   the tool, the
#     DLLs with the ones they need, import libraries, headers, the CMake
#     package and pkg-config file, the dependencies' headers, import
#     libraries and CMake packages, and the toolchain files;
#   velcore-VERSION-win64-debug.zip / ...-win32-debug.zip   the debug
#     information of the DLLs and the tool (<file>.debug, unpacked beside
#     them: each binary names its file in a debug link).
if(NOT WIN32)
  return()
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velcore)
set(CPACK_PACKAGE_VENDOR velcore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Core class library of a workshop vehicle-diagnostics application")
set(CPACK_PACKAGE_FILE_NAME "velcore-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# The package carries its licence beside what it installs.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velcore)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# Each zip unpacks into one folder, velcore-VERSION-<width>: the debug zip
# unpacked over the package puts each .debug file beside its binary.
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL Unspecified debug)
set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
set(CPACK_ARCHIVE_DEBUG_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-debug")
# Only what is installed: no sources.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
