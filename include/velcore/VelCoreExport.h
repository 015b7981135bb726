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
