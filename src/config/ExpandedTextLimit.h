// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: how far the entity references of a configuration document may
// expand its text. A document of a few kilobytes could otherwise stand for
// gigabytes (one long entity used many times, or entities nested), which a
// read would build in memory and print.
#include <cstdint>

namespace velcore {

// Ten times its size and 1 MiB more: the most text, entity references
// expanded, that a document of size bytes may hold.
constexpr std::uint64_t ExpandedTextLimit(std::uint64_t size)
{
    return size * 10 + (std::uint64_t(1) << 20);
}

} // namespace velcore
