// SPDX-License-Identifier: BSL-1.0
#pragma once
/// @file
/// The tag types the library relies on.

/// Type of a tag. The library relies on three values; every other value
/// belongs to the host's tag classes, and a father's Process skips such sons.
/// \ingroup document
enum VELX_TAGTYPE : int
{
    /// A newly constructed tag; processed by its father.
    VELX_TAGTYPE_DEFAULT = 0,
    /// Processed by its father.
    VELX_TAGTYPE_PROCESSED = 1,
    /// A cell: the nearest cell above a tag is its cell parent.
    VELX_TAGTYPE_CELL = 3
};
