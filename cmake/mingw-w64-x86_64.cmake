# SPDX-License-Identifier: BSL-1.0
# Cross-builds for 64-bit Windows (x86-64) with mingw-w64. The dependencies
# are looked up in VELCORE_MINGW_DEPS (scripts/mingw-deps --arch x86_64
# prints the folder; the preset mingw takes it from the environment
# variable of that name).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELCORE_MINGW_TRIPLE x86_64-w64-mingw32)
set(VELCORE_MINGW_DEPS_ENV VELCORE_MINGW_DEPS)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
