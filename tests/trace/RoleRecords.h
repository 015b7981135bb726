// SPDX-License-Identifier: BSL-1.0
#pragma once
// Collects the "Content.Role" records that the trace manager receives, and
// leaves the role manager's shared stacks as it found them.
#include <velcore/C_RoleManager.h>

#include <VelCtxt/C_ApplicationData.h>
#include <VelTraceMngr/C_TraceManager.h>

#include <mutex>
#include <string>
#include <vector>

namespace velcore_test {

class RoleRecords
{
public:
    // Enables the role trace and sends its records here.
    RoleRecords()
    {
        C_TraceManager& trace = C_TraceManager::GetInstance();
        trace.SetCategoryEnabled("Content.Role", true);
        trace.SetTraceSink([this](const S_TraceRecord& record) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vRecords.push_back(record);
        });
    }
    // Removes the sink, disables the role trace, unstacks whatever the
    // sessions left on the role manager's stacks and restores both flags.
    ~RoleRecords()
    {
        C_TraceManager& trace = C_TraceManager::GetInstance();
        trace.SetTraceSink(nullptr);
        trace.SetCategoryEnabled("Content.Role", false);
        C_RoleManager& roles = C_RoleManager::GetInstance();
        C_ApplicationData scratch;
        for (const char* session : {"S1", "S2"})
        {
            while (roles.FindLastRole(session) != EndOfRoles())
                roles.UnstackRole(session, scratch);
            while (roles.GetLastCategory(session))
                roles.UnstackType(session, scratch);
        }
        roles.SetShowPreviousRoles(true);
        roles.SetShowPreviousCategories(true);
    }

    std::vector<S_TraceRecord> Records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vRecords;
    }

    // The role stack's end, as FindLastRole gives it for a session without
    // entries.
    static std::vector<S_Role*>::iterator EndOfRoles()
    {
        return C_RoleManager::GetInstance().FindLastRole("<no session has this name>");
    }

private:
    mutable std::mutex m_mutex;
    std::vector<S_TraceRecord> m_vRecords;
};

} // namespace velcore_test
