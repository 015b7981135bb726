// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the process manager: the names a process of a snapshot is
// found by.
#include <win32/win32.h>

#include <string>

namespace velcore {
namespace process {

// The names of a snapshot entry in the ANSI code page, whatever the C
// runtime's locale (a character it cannot hold is '?'), each at most
// MAX_PATH - 1 characters: the executable's file name, and the file name of
// the path the process was started by. They differ for a program started
// through a symbolic link (/bin/sh runs dash); on Windows they are the same.
class ProcessNames
{
public:
    explicit ProcessNames(const PROCESSENTRY32W& entry);

    const char* Executable() const { return m_sExecutable.c_str(); }
    const char* StartName() const { return m_sStartName.c_str(); }
    // Whether name is either of them, compared without regard to case.
    bool Is(const char* name) const;

private:
    std::string m_sExecutable;
    std::string m_sStartName;
};

} // namespace process
} // namespace velcore
