// SPDX-License-Identifier: BSL-1.0
#pragma once
/// @file
/// The status of the element-tree retrievals.

/// Result of the element-tree retrievals.
/// \ingroup document
enum VELX_STATUS : int
{
    /// Success: the out-parameter holds the result.
    VELX_STATUS_OK = 0,
    /// The text of the string could not be produced (its copy could not be
    /// allocated).
    VELX_STATUS_NO_TEXT = 4,
    /// The name is null or not found, the text is malformed or not a number.
    VELX_STATUS_FAILED = 8
};
