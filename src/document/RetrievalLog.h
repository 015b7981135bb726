// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: how a retrieval of the element strings reports a failure that
// callers are to hear of: one line on the alert log, one on the default
// debug stream.
namespace velcore {

void LogRetrievalFailure(const char* alertText, const char* debugText) noexcept;

} // namespace velcore
