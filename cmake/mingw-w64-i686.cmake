# SPDX-License-Identifier: BSL-1.0
# Cross-builds for 32-bit Windows (i686, the width of the original DLL) with
# mingw-w64. The dependencies are looked up in VELCORE_MINGW_DEPS
# (scripts/mingw-deps --arch i686 prints the folder; the preset mingw32
# takes it from the environment variable VELCORE_MINGW32_DEPS).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELCORE_MINGW_TRIPLE i686-w64-mingw32)
set(VELCORE_MINGW_DEPS_ENV VELCORE_MINGW32_DEPS)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
