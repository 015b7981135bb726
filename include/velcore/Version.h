// SPDX-License-Identifier: BSL-1.0
#pragma once
/// @file
/// The library's version: macros for the headers a host compiles against,
/// and functions for the library it runs with. The two differ when a host
/// runs with another build of the shared library than it was compiled for.
#include <velcore/VelCoreExport.h>

/// \addtogroup core
/// @{

/// Major version: changes when the exported interface changes incompatibly
/// (it is also the shared library's SOVERSION).
#define VELCORE_VERSION_MAJOR 0
/// Minor version: changes when features are added compatibly.
#define VELCORE_VERSION_MINOR 1
/// Patch version: changes with fixes only.
#define VELCORE_VERSION_PATCH 0
/// "MAJOR.MINOR.PATCH".
#define VELCORE_VERSION_STRING "0.1.0"
/// One number that orders versions: MAJOR * 10000 + MINOR * 100 + PATCH.
#define VELCORE_VERSION (VELCORE_VERSION_MAJOR * 10000 + VELCORE_VERSION_MINOR * 100 + VELCORE_VERSION_PATCH)

/// The version of the library loaded at run time, as "MAJOR.MINOR.PATCH".
/// The text is static: never free it.
VELCORE_API const char* GetVelcoreVersion();

/// The version of the library loaded at run time, as one number ordered like
/// #VELCORE_VERSION.
VELCORE_API int GetVelcoreVersionNumber();

/// @}
