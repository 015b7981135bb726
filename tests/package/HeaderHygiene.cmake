# SPDX-License-Identifier: BSL-1.0
# Script fragment of ConsumerTest.cmake: the installed public headers keep to
# their own names. Each translation unit includes every header of
# include/velcore: after X11's headers, before them, and after a host's own
# BOOL and TRUE; then it checks that no Windows macro came along.
# Needs: prefix, WORK_DIR, CXX, flags (the package's compile flags).
file(GLOB public_headers RELATIVE "${prefix}/include" "${prefix}/include/velcore/*.h")
set(includes "")
foreach(header IN LISTS public_headers)
  string(APPEND includes "#include <${header}>\n")
endforeach()
set(x11 "#include <X11/Xlib.h>\n#include <X11/Xutil.h>\n#include <X11/Xmd.h>\n")
set(own_names "typedef unsigned char BOOL;\n#define TRUE 2\n#define FALSE 3\ntypedef unsigned long DWORD;\n")
set(no_windows_macros "")
foreach(macro TRUE FALSE INFINITE MAX_PATH WINAPI CALLBACK APIENTRY INVALID_HANDLE_VALUE STILL_ACTIVE ERROR_SUCCESS)
  string(APPEND no_windows_macros "#ifdef ${macro}\n#error the headers define ${macro}\n#endif\n")
endforeach()
set(own_kept "static_assert(TRUE == 2 && FALSE == 3 && sizeof(BOOL) == 1 && sizeof(DWORD) == sizeof(unsigned long), \"the host's own names\");\n#undef TRUE\n#undef FALSE\n")

# CMake lists split at semicolons: each unit's text is written on its own.
function(check_unit name text)
  set(source "${WORK_DIR}/headers_${name}.cpp")
  file(WRITE "${source}" "${text}int main() { return 0; }\n")
  run(${CXX} -std=c++17 -Wall -Wextra -Werror -fsyntax-only ${flags} "${source}")
endfunction()
check_unit(x11_before "${x11}${includes}")
check_unit(x11_after "${includes}${x11}${no_windows_macros}")
check_unit(own_names "${own_names}${includes}${own_kept}${no_windows_macros}")
