// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_MMIHandlerReleaseMessageArg.h>

// Carries a single view, stored at construction and changed only by assigning another object;
// getView returns a reference that is valid as long as this object lives.
C_MMIHandlerReleaseMessageArg::C_MMIHandlerReleaseMessageArg(const C_ViewData& view) : m_oView(view) {}

C_MMIHandlerReleaseMessageArg::C_MMIHandlerReleaseMessageArg(const C_MMIHandlerReleaseMessageArg& other) = default;

C_MMIHandlerReleaseMessageArg&
C_MMIHandlerReleaseMessageArg::operator=(const C_MMIHandlerReleaseMessageArg& other) = default;

C_MMIHandlerReleaseMessageArg::~C_MMIHandlerReleaseMessageArg() = default;

const C_ViewData& C_MMIHandlerReleaseMessageArg::getView() const
{
    return m_oView;
}
