// SPDX-License-Identifier: BSL-1.0
#include "ToolCommand.h"

#include <Poco/NumberParser.h>

#include <algorithm>

namespace velcore_tool {

// Shared helpers with which a command looks up its forms and reads its words and options. The
// lookups go through the virtual Forms(), so each command states its grammar in one place. A
// missing word or a malformed number leaves as a ToolError marked as usage, while an absent option
// quietly gives the fallback.
const std::string& ToolCommand::Arg(const std::vector<std::string>& args, std::size_t index, const char* what)
{
    if (index >= args.size())
        throw ToolError(std::string("missing ") + what, true);
    return args[index];
}

bool ToolCommand::FindForm(const std::string& name, S_Form& form) const
{
    for (const S_Form& candidate : Forms())
        if (candidate.m_sName == name)
        {
            // Copied, because Forms() returns a temporary vector that is gone after the loop.
            form = candidate;
            return true;
        }
    return false;
}

bool ToolCommand::TakesOption(const std::string& name) const
{
    for (const S_Form& form : Forms())
        if (std::find(form.m_vOptions.begin(), form.m_vOptions.end(), name) != form.m_vOptions.end())
            return true;
    return false;
}

bool ToolCommand::HasOption(const OptionValues& options, const std::string& name)
{
    return options.count(name) != 0;
}

std::string ToolCommand::Option(const OptionValues& options, const std::string& name, const std::string& fallback)
{
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

int ToolCommand::IntOption(const OptionValues& options, const std::string& name, int fallback)
{
    auto it = options.find(name);
    if (it == options.end())
        return fallback;
    int value = 0;
    // An option that is present but is no number is an error, never the fallback.
    if (!Poco::NumberParser::tryParse(it->second, value))
        throw ToolError("--" + name + " needs a whole number, not '" + it->second + "'", true);
    return value;
}

} // namespace velcore_tool
