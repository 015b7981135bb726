// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: while one lives, the calling thread's loads and file opens that
// fail report their error instead of showing an error box (a missing
// medium, a damaged DLL), which would block a host that nobody watches. The
// thread's previous error mode comes back when it ends; other threads are
// not touched.
#include <win32/win32.h>

namespace velcore {

class NoErrorBoxes
{
public:
    NoErrorBoxes()
    {
        m_bSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_dwPrevious) != FALSE;
    }
    ~NoErrorBoxes()
    {
        if (m_bSet)
            SetThreadErrorMode(m_dwPrevious, nullptr);
    }
    NoErrorBoxes(const NoErrorBoxes&) = delete;
    NoErrorBoxes& operator=(const NoErrorBoxes&) = delete;

private:
    DWORD m_dwPrevious = 0;
    bool m_bSet = false;
};

} // namespace velcore
