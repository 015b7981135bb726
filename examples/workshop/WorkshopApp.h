// SPDX-License-Identifier: BSL-1.0
#pragma once
// The workshop demo host: a Poco application with the station's bundled
// configuration, a terminal display layer and one technician session.
#include <Poco/Util/Application.h>

#include <string>

namespace workshop {

class WorkshopApp : public Poco::Util::Application
{
public:
    WorkshopApp();

protected:
    void defineOptions(Poco::Util::OptionSet& options) override;
    void handleOption(const std::string& name, const std::string& value) override;
    void initialize(Poco::Util::Application& self) override;
    int main(const std::vector<std::string>& args) override;

private:
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bInteractive = false;
    bool m_bRaw = false;
    bool m_bVerbose = false;
    std::string m_sDataDir;
    std::string m_sOutputDir; // empty: a new private folder
    std::string m_sAnswers;
    std::string m_sToolPath;
};

} // namespace workshop
