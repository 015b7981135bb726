// SPDX-License-Identifier: BSL-1.0
#pragma once
// A live Poco::Util::Application for tests that read the host application's
// configuration. One instance per test executable, created on first use;
// tests put their keys into its layered configuration.
#include <Poco/Util/Application.h>
#include <Poco/Util/MapConfiguration.h>

#include <string>

namespace velcore_test {

class TestApplication : public Poco::Util::Application
{
public:
    // The instance, created on first use (Application::instance() works from
    // then on).
    static TestApplication& Get();

    // The writable layer (priority 0, highest) of config(); Set writes into
    // it, Clear empties it.
    Poco::Util::MapConfiguration& Settings() { return *m_pSettings; }
    void Set(const std::string& key, const std::string& value);
    void Clear();

protected:
    int main(const std::vector<std::string>&) override { return EXIT_OK; }

private:
    TestApplication();
    Poco::AutoPtr<Poco::Util::MapConfiguration> m_pSettings;
};

} // namespace velcore_test
