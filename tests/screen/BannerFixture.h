// SPDX-License-Identifier: BSL-1.0
#pragma once
// What the banner tests share: the host application's configuration with
// the banner's keys in a real INI file layered into it, and a banner whose
// process-wide list is emptied before and after each test.
#include "support/CapturingChannel.h"
#include "support/ContextFixture.h"
#include "support/TestApplication.h"

#include <velcore/C_BannerManager.h>

#include <VelCtxt/C_ApplicationData.h>

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/Util/IniFileConfiguration.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace velcore_test {

// Configured banner entries: (type, source), in order.
using BannerEntries = std::vector<std::pair<std::string, std::string>>;

// An INI file holding [MMI_BANNER] with the entries given (type, source),
// layered into the application's configuration for its lifetime.
class BannerConfiguration
{
public:
    explicit BannerConfiguration(const BannerEntries& entries, const std::string& count = std::string())
        : m_sPath(std::string(VELCORE_TEST_BINARY_DIR) + "/banner_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini")
    {
        {
            std::ofstream file(m_sPath, std::ios::trunc);
            file << "[MMI_BANNER]\n";
            file << "BANNER_ITEM_COUNT = " << (count.empty() ? std::to_string(entries.size()) : count) << "\n";
            for (std::size_t n = 1; n <= entries.size(); ++n)
            {
                file << "BANNER_" << n << "_TYPE = " << entries[n - 1].first << "\n";
                file << "BANNER_" << n << "_SRC = " << entries[n - 1].second << "\n";
            }
        }
        m_pLayer = new Poco::Util::IniFileConfiguration(m_sPath);
        TestApplication::Get().config().add(m_pLayer, 10);
    }
    ~BannerConfiguration()
    {
        TestApplication::Get().config().removeConfiguration(m_pLayer);
        Poco::File(m_sPath).remove();
    }
    BannerConfiguration(const BannerConfiguration&) = delete;
    BannerConfiguration& operator=(const BannerConfiguration&) = delete;

private:
    std::string m_sPath;
    Poco::AutoPtr<Poco::Util::IniFileConfiguration> m_pLayer;
};

class BannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication::Get();
        m_pLog = CapturingChannel::Install();
        Empty();
        m_pLog->Clear();
    }
    void TearDown() override { Empty(); }

    // Empties the banner's list (a fresh application data sees no records).
    static void Empty()
    {
        Contexts scratch;
        C_BannerManager::getInstance().ClearAll(scratch.env);
    }
    // Reads the configured entries into an empty banner.
    void Configure(const BannerEntries& entries)
    {
        BannerConfiguration configuration(entries);
        banner.Initialize();
    }
    // The published record of the view MAIN under key; name "<none>" when
    // there is none.
    C_ApplicationData::S_BannerRecord Record(const std::string& key)
    {
        C_ApplicationData::S_BannerRecord record;
        if (!app().GetBannerData("MAIN", key, record))
            record.m_sName = "<none>";
        return record;
    }
    C_ApplicationData& app() { return ctx.global.GetApplicationData(); }

    // The banner, after the application whose configuration its first use
    // reads.
    static C_BannerManager& Banner()
    {
        TestApplication::Get();
        return C_BannerManager::getInstance();
    }

    CapturingChannel::Ptr m_pLog;
    C_BannerManager& banner = Banner();
    Contexts ctx;
};

} // namespace velcore_test
