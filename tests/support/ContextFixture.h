// SPDX-License-Identifier: BSL-1.0
#pragma once
// The host-owned objects of one execution and an environment over them,
// as a host sets them up: a global context, session "S1" in view "MAIN",
// its permanent context, a cell context, a navigation history and a jump-to
// handler.
#include <velcore/C_ExecutionEnvironment.h>
#include <velcore/C_JumpToHandler.h>
#include <velcore/C_NavigationHistory.h>

#include <VelCtxt/C_CellContext.h>
#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>

#include <string>

namespace velcore_test {

struct Contexts
{
    explicit Contexts(const std::string& sessionName = "S1", const std::string& viewName = "MAIN")
        : session(sessionName), permanent(viewName), env(global, session, permanent, cell, history, jumpTo)
    {
    }

    C_GlobalContext global;
    C_SessionContext session;
    C_PermanentSessionContext permanent;
    C_CellContext cell;
    C_NavigationHistory history;
    C_JumpToHandler jumpTo;
    C_ExecutionEnvironment env;
};

} // namespace velcore_test
