// SPDX-License-Identifier: BSL-1.0
#pragma once
// Export marker of the library: every exported class carries VELCORE_API.
// The library is built with hidden visibility, like the DLL it replaces.
#if defined(_WIN32)
#  if defined(VELCORE_EXPORTS)
#    define VELCORE_API __declspec(dllexport)
#  else
#    define VELCORE_API __declspec(dllimport)
#  endif
#else
#  define VELCORE_API __attribute__((visibility("default")))
#endif

// A few exported accessors are declared to return a const-qualified scalar
// ("const bool", "const int"); hosts are built against those exact
// declarations. The qualifier has no effect, and GCC's -Wignored-qualifiers
// says so: these two markers silence that one warning around them.
#if defined(__GNUC__)
#  define VELCORE_CONST_RETURN_BEGIN \
     _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wignored-qualifiers\"")
#  define VELCORE_CONST_RETURN_END _Pragma("GCC diagnostic pop")
#else
#  define VELCORE_CONST_RETURN_BEGIN
#  define VELCORE_CONST_RETURN_END
#endif
