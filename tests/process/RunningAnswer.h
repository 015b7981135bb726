// SPDX-License-Identifier: BSL-1.0
#pragma once
// IsProcessRunning asked twice: with every stream logged, when the process
// manager walks the process snapshot and logs each process it looks at, and
// with its class stream dropped (a host that takes only warnings from it),
// when it may answer from the process of the id alone. Both must give the
// walk's answer and every line the walk's logging lets through.
#include <velcore/C_ProcessManager.h>

#include <win32/win32.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velcore_test {

// What one call gave: its result, pIsRunning (starting from the value the
// question gives) and each line logged, as (stream, text).
struct S_RunningAnswer
{
    bool m_bReturned = false;
    bool m_bRunning = false;
    std::vector<std::pair<std::string, std::string>> m_vLines;
};

struct S_RunningQuestion
{
    std::string m_sWhat; // names the case in failure messages
    const char* m_pName;
    const char* m_pPath;
    const char* m_pTitle;
    DWORD m_dwPid;
    // The expected answer; none where it depends on other processes of the
    // machine (a virtual DOS machine that another test runs).
    std::optional<bool> m_bRunning;
};

// Asks question with every stream logged at trace level (the walk)...
S_RunningAnswer AskLogged(C_ProcessManager& manager, const S_RunningQuestion& question);
// ... and with the class stream below information.
S_RunningAnswer AskWithClassStreamDropped(C_ProcessManager& manager, const S_RunningQuestion& question);

// Asks both ways and expects the expected answer from the walk, and the
// same result, the same flag and the walk's lines of the other streams,
// and nothing else, without the class stream.
void ExpectTheWalksAnswer(C_ProcessManager& manager, const S_RunningQuestion& question);

} // namespace velcore_test
