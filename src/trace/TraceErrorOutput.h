// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: how the trace writers report an XML trace runtime failure.
#include <string>

namespace velcore {

// Prints "Error - <message>\n" to standard output. A wide print works only
// on a stream that is not byte-oriented (it fails silently on one that is),
// so the line goes out wide while stdout is wide or unoriented, and as
// UTF-8 through the narrow print once stdout is byte-oriented.
void PrintTraceError(const std::wstring& message);

} // namespace velcore
