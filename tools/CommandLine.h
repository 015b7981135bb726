// SPDX-License-Identifier: BSL-1.0
#pragma once
// The tool's command line, parsed as the GNU tools parse theirs, with the
// command's forms (ToolCommand::Forms) telling where a value may stand:
// - "--" ends the options: every word after it is an argument;
// - a word is an option only when it is one of the tool's exactly: "--name",
//   "--name=VALUE" or the letter "-x" that the tool defines for it (no
//   abbreviation, no letters run together, no value joined to a letter);
//   an option's value is the next word, whatever it begins with;
// - after the command and its form, an option that the form does not take,
//   and any other word that begins with "-", is an argument while the form
//   takes more arguments ("xpath set F XP -1", "crypt encrypt -x");
// - elsewhere (before the command, in the place of the form, after the
//   form's last argument) such a word is a usage error: "unknown option
//   '-q'", or "'crypt' takes no --cipher option".
// Options given before the command are checked against it once it is known.
#include "ToolCommand.h"

#include <functional>
#include <string>
#include <vector>

namespace velcore_tool {

class CommandLine
{
public:
    // The command of a name, or null.
    using FindCommand = std::function<ToolCommand*(const std::string&)>;

    explicit CommandLine(FindCommand find);

    // Parses the words after the program's name; a usage ToolError when they
    // are wrong, after which Command() is what was found before the error.
    void Parse(const std::vector<std::string>& words);

    // The command named, or null.
    ToolCommand* Command() const { return m_pCommand; }
    // The arguments after the command's name, its form's name first.
    const std::vector<std::string>& Arguments() const { return m_vArguments; }
    const OptionValues& Options() const { return m_mOptions; }

private:
    // Where the next argument goes.
    enum E_Place { BEFORE_COMMAND, FORM, FORM_ARGUMENTS };

    // Whether an option of that long name may be given here.
    bool TakenHere(const std::string& name) const;
    // Whether the next argument may begin with "-".
    bool ValueMayFollow() const;
    void AddArgument(const std::string& word);
    // The usage error for an option not taken here (its long name).
    void RefuseOption(const std::string& name) const;
    // Checks the options given so far against the command, or its form.
    void CheckOptionsGiven() const;

    FindCommand m_find;
    E_Place m_ePlace = BEFORE_COMMAND;
    ToolCommand* m_pCommand = nullptr;
    bool m_bKnownForm = false;
    S_Form m_form{};
    // The arguments after the form's name.
    std::size_t m_uFormArguments = 0;
    std::vector<std::string> m_vArguments;
    OptionValues m_mOptions;
};

} // namespace velcore_tool
