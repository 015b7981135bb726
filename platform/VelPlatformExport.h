// SPDX-License-Identifier: BSL-1.0
#pragma once
// Export marker of the platform stand-ins (velcore_platform), which is built
// with hidden visibility like the sibling libraries it replaces.
#if defined(_WIN32)
#  if defined(VELPLATFORM_EXPORTS)
#    define VELPLATFORM_API __declspec(dllexport)
#  else
#    define VELPLATFORM_API __declspec(dllimport)
#  endif
#else
#  define VELPLATFORM_API __attribute__((visibility("default")))
#endif
