// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_ApplicationData.h>
#include <VelCtxt/C_SoftwareData.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how launched program instances are recorded against known definitions, and how banner
// records are stored, replaced and removed. The helper derives the title from the name, so a test
// can recognise definition fields copied into a launched entry. Order matters within a test: a
// definition must be added before a pid can be registered under its name. Each test builds its own
// object, so no state passes between them.
C_Application Definition(const std::string& name, const std::string& path)
{
    C_Application application;
    application.m_sName = name;
    application.m_sPath = path;
    application.m_sTitle = name + " window";
    return application;
}

TEST(SoftwareData, RegisterNeedsADefinitionAndKeepsOneInstanceAPid)
{
    C_SoftwareData software;
    EXPECT_FALSE(software.RegisterLaunchedApplication("tool", 10));
    software.AddApplication(Definition("tool", "C:\\bin\\tool.exe"));
    EXPECT_TRUE(software.RegisterLaunchedApplication("tool", 10));
    // Repeating pid 10 succeeds but adds nothing, so three successful calls leave two instances,
    // 10 and 11.
    EXPECT_TRUE(software.RegisterLaunchedApplication("tool", 10));
    EXPECT_TRUE(software.RegisterLaunchedApplication("tool", 11));

    // Starting at -1 shows that the call writes the count. An unknown name returns false and still
    // sets it to 0.
    int count = -1;
    EXPECT_TRUE(software.GetNbRunningInstances("tool", count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(software.GetNbRunningInstances("unknown", count));
    EXPECT_EQ(count, 0);

    std::vector<C_Application> launched;
    ASSERT_TRUE(software.GetLaunchedApplicationData(launched));
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].m_uiProcessId, 10u);
    EXPECT_EQ(launched[1].m_uiProcessId, 11u);
    EXPECT_EQ(launched[1].m_sPath, "C:\\bin\\tool.exe");
    EXPECT_EQ(launched[1].m_sTitle, "tool window");
}

TEST(SoftwareData, EmptyNameAsksAboutAnyInstance)
{
    C_SoftwareData software;
    software.AddApplication(Definition("a", "a"));
    software.AddApplication(Definition("b", "b"));
    // Definitions alone do not count as running; the empty name matches only once b has a pid.
    EXPECT_FALSE(software.IsRunningApplication(""));
    software.RegisterLaunchedApplication("b", 5);
    EXPECT_TRUE(software.IsRunningApplication(""));
    EXPECT_TRUE(software.IsRunningApplication("b"));
    EXPECT_FALSE(software.IsRunningApplication("a"));

    // A pid that was not registered is refused and leaves 5 in place for the next call to remove.
    EXPECT_FALSE(software.UnregisterLaunchedApplication("b", 6));
    EXPECT_TRUE(software.UnregisterLaunchedApplication("b", 5));
    EXPECT_FALSE(software.IsRunningApplication(""));
}

TEST(SoftwareData, ApplicationDataCarriesTheNewestInstance)
{
    C_SoftwareData software;
    software.AddApplication(Definition("tool", "tool"));
    C_Application out;
    EXPECT_FALSE(software.GetApplicationData("other", out));
    ASSERT_TRUE(software.GetApplicationData("tool", out));
    // Without an instance the pid is 0; once 7 and then 8 are registered, the data carries 8.
    EXPECT_EQ(out.m_uiProcessId, 0u);
    software.RegisterLaunchedApplication("tool", 7);
    software.RegisterLaunchedApplication("tool", 8);
    ASSERT_TRUE(software.GetApplicationData("tool", out));
    EXPECT_EQ(out.m_uiProcessId, 8u);
}

TEST(ApplicationData, BannerRecordsAreKeyedByViewAndKey)
{
    C_ApplicationData data;
    EXPECT_EQ(data.getAppData("missing"), "");
    C_ViewData main("MAIN"), other("OTHER");
    data.UpdateBannerData("0", "VehiculeTypeItem", "Model", main, "S1");
    data.UpdateBannerData("0", "VehiculeTypeItem", "Other", other, "S2");
    // Same view and key as the first call, so the value is replaced and the count stays at 2. Key
    // 0 under OTHER is a separate record, which also survives the deletion under MAIN.
    data.UpdateBannerData("0", "VehiculeTypeItem", "Replaced", main, "S1");

    C_ApplicationData::S_BannerRecord record;
    ASSERT_TRUE(data.GetBannerData("MAIN", "0", record));
    EXPECT_EQ(record.m_sValue, "Replaced");
    EXPECT_EQ(record.m_sSession, "S1");
    EXPECT_EQ(data.GetBannerCount(), 2u);

    EXPECT_TRUE(data.DeleteBannerData("0", main));
    EXPECT_FALSE(data.DeleteBannerData("0", main));
    EXPECT_TRUE(data.GetBannerData("OTHER", "0", record));
}

} // namespace
