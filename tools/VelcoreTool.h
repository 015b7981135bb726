#pragma once
// The velcore command-line tool: a Poco application whose first argument
// names a command; every command has --help.
#include "ToolCommand.h"

#include <Poco/Util/Application.h>

#include <memory>
#include <string>
#include <vector>

namespace velcore_tool {

class VelcoreTool : public Poco::Util::Application
{
public:
    VelcoreTool();

    // Exit statuses.
    enum { EXIT_FAILED = 1, EXIT_BAD_USAGE = 2 };

protected:
    void defineOptions(Poco::Util::OptionSet& options) override;
    void handleOption(const std::string& name, const std::string& value) override;
    int main(const std::vector<std::string>& args) override;

private:
    std::string GeneralHelp() const;
    // The command named first, with the options given; throws ToolError.
    int RunCommand(const std::vector<std::string>& args);
    ToolCommand* Find(const std::string& name) const;

    std::vector<std::unique_ptr<ToolCommand>> m_vCommands;
    OptionValues m_mOptions;
};

// Runs the tool on a command line in UTF-8, the program's name first, and
// returns its exit status; errors of any kind end as one line on standard
// error.
int RunTool(const std::vector<std::string>& args);

} // namespace velcore_tool
