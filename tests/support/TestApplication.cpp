// SPDX-License-Identifier: BSL-1.0
#include "support/TestApplication.h"

namespace velcore_test {

// Adds an in-memory map to the application's layered configuration, so that tests write and empty
// that layer alone.
TestApplication::TestApplication() : m_pSettings(new Poco::Util::MapConfiguration())
{
    config().add(m_pSettings, 0, true);
}

TestApplication& TestApplication::Get()
{
    // Never deleted here, so no destructor runs at exit while other statics may still use it.
    static TestApplication* application = new TestApplication();
    return *application;
}

void TestApplication::Set(const std::string& key, const std::string& value)
{
    m_pSettings->setString(key, value);
}

void TestApplication::Clear()
{
    m_pSettings->clear();
}

} // namespace velcore_test
