// SPDX-License-Identifier: BSL-1.0
#pragma once
// One command of the tool ("xpath", "crypt", ...): its help text and what it
// does with its arguments.
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace velcore_tool {

// A failure to report as one line on standard error; usage errors also
// point to --help.
class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const std::string& message, bool usage = false) : std::runtime_error(message), m_bUsage(usage) {}
    bool IsUsage() const { return m_bUsage; }

private:
    bool m_bUsage;
};

// Options given on the command line, by their long name.
using OptionValues = std::map<std::string, std::string>;

// One form of a command ("get" of xpath; "" for a command that has no
// forms): the most arguments it takes after the form's name, and the long
// names of the options it takes besides those of every command.
struct S_Form
{
    std::string m_sName;
    std::size_t m_uMaxArguments;
    std::vector<std::string> m_vOptions;
};

class ToolCommand
{
public:
    virtual ~ToolCommand() = default;
    virtual const char* Name() const = 0;
    virtual const char* Summary() const = 0;
    // Full help: usage lines and what each form does.
    virtual std::string Help() const = 0;
    // Its forms, each with its arguments and options; the command line is
    // parsed by them (CommandLine).
    virtual std::vector<S_Form> Forms() const = 0;
    // The form named name; false when there is none. A command without
    // forms has the one form "".
    bool FindForm(const std::string& name, S_Form& form) const;
    // Whether any form takes the option of that long name.
    bool TakesOption(const std::string& name) const;
    // Runs with the arguments after the command name, the form's name first,
    // no more than the form takes; returns the exit status.
    virtual int Run(const std::vector<std::string>& args, const OptionValues& options) = 0;

protected:
    // The argument at index, or a usage error naming what is missing.
    static const std::string& Arg(const std::vector<std::string>& args, std::size_t index, const char* what);
    static bool HasOption(const OptionValues& options, const std::string& name);
    static std::string Option(const OptionValues& options, const std::string& name, const std::string& fallback);
    static int IntOption(const OptionValues& options, const std::string& name, int fallback);
};

} // namespace velcore_tool
