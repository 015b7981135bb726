// SPDX-License-Identifier: BSL-1.0
#pragma once
/// @file
/// The levels of trace records.

/// Levels of trace records. The library writes level 1 only.
/// \ingroup platform
enum E_TRACE_LEVEL
{
    E_TRACE_LEVEL_NONE = 0, ///< no record: never enabled
    E_TRACE_LEVEL_1 = 1,    ///< the level of every record the library writes
    E_TRACE_LEVEL_2 = 2,    ///< a more detailed level, the host's
    E_TRACE_LEVEL_3 = 3     ///< the most detailed level, the host's
};
