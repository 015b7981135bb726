// SPDX-License-Identifier: BSL-1.0
#include "RoleRecords.h"
#include "TraceXml.h"

#include <velcore/C_RoleManager.h>

#include <VelCtxt/C_ApplicationData.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A session gives 1 + 4 * 300 + 1 = 1202 records, so the two threads write 2404 in all.
constexpr int kRounds = 300;

// The records one session's run must give, in order: its base role, then
// each round's two nested roles starting and ending, then the base's end.
std::vector<std::string> ExpectedRun(const std::string& session)
{
    const std::string base = "Base" + session;
    std::vector<std::string> expected = {"start " + base};
    for (int round = 0; round < kRounds; ++round)
    {
        // Round 0 of S1 gives "BaseS1\R0", then "BaseS1\R0\Sub" for the nested role.
        const std::string role = base + "\\R" + std::to_string(round);
        expected.push_back("start " + role);
        expected.push_back("start " + role + "\\Sub");
        expected.push_back("end " + role + "\\Sub ok" + std::to_string(round));
        // The trailing space is intended: the outer role gets no status, and the test joins value
        // and status with a space even if the status is empty.
        expected.push_back("end " + role + " ");
    }
    expected.push_back("end " + base + " ");
    return expected;
}

// Runs on both threads with the same manager and the same app. Every StackRole has its
// UnstackRole, so a session ends with no entry left.
void RunSession(const std::string& session, C_ApplicationData& app)
{
    C_RoleManager& roles = C_RoleManager::GetInstance();
    roles.StackRole(session, app, "Base" + session, "base");
    for (int round = 0; round < kRounds; ++round)
    {
        roles.StackRole(session, app, "R" + std::to_string(round), "d");
        roles.StackRole(session, app, "Sub", "s");
        // Reaches the "Sub" role, the newest of this session, whatever the other thread has
        // stacked meanwhile.
        roles.SetFunctionStatus(session, app, "ok" + std::to_string(round));
        roles.UnstackRole(session, app);
        roles.UnstackRole(session, app);
    }
    roles.UnstackRole(session, app);
}

TEST(RoleManagerThreads, TwoSessionsStackAndUnstackAtOnce)
{
    velcore_test::RoleRecords records;
    // Asks for the instance on the main thread, so that neither worker is the first to do so.
    C_RoleManager::GetInstance();
    C_ApplicationData app;

    // std::thread copies its arguments; std::ref makes both sessions share one app instead.
    std::thread first(RunSession, "S1", std::ref(app));
    std::thread second(RunSession, "S2", std::ref(app));
    // Both joins must come before the records are read and before app goes out of scope.
    first.join();
    second.join();

    std::vector<std::string> seen[2];
    for (const S_TraceRecord& record : records.Records())
    {
        const velcore_test::TraceXml xml(record.m_sContent);
        ASSERT_TRUE(xml.WellFormed()) << record.m_sContent;
        ASSERT_EQ(xml.Text("Session"), record.m_sSession);
        const bool start = xml.Text("RoleStart").has_value();
        std::string line = (start ? "start " : "end ") + xml.Text("Value").value_or("?");
        if (!start)
            line += " " + xml.Text("RoleEnd/Status").value_or("?");
        // Records of the two sessions may interleave in any order, but within one session the
        // order is fixed, so they are sorted into one list per session.
        seen[record.m_sSession == "S1" ? 0 : 1].push_back(line);
    }
    EXPECT_EQ(seen[0], ExpectedRun("S1"));
    EXPECT_EQ(seen[1], ExpectedRun("S2"));
    EXPECT_EQ(C_RoleManager::GetInstance().FindLastRole("S1"), velcore_test::RoleRecords::EndOfRoles());
    EXPECT_EQ(C_RoleManager::GetInstance().FindLastRole("S2"), velcore_test::RoleRecords::EndOfRoles());
}

} // namespace
