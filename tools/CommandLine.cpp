// SPDX-License-Identifier: BSL-1.0
#include "CommandLine.h"

#include "ToolOptions.h"

#include <algorithm>

namespace velcore_tool {

namespace {

// Turns the words of a command line into a command, its arguments and its options, in one pass
// from left to right. Parse sorts each word into option or argument; AddArgument moves m_ePlace
// forward from the command through its form to the form's arguments, and that place decides which
// options the next word may name. Options are stored under their long names, and those given early
// are checked again by CheckOptionsGiven as the command and then a named form become known.
bool IsEveryCommandOption(const std::string& name)
{
    for (const S_ToolOption& option : ToolOptions())
        if (name == option.m_pName)
            return option.m_bEveryCommand;
    return false;
}

} // namespace

CommandLine::CommandLine(FindCommand find) : m_find(std::move(find)) {}

void CommandLine::Parse(const std::vector<std::string>& words)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--")
        {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short to be an option and goes on as an argument, which lets it stand
        // for a standard stream.
        if (!optionsEnded && word.size() > 1 && word[0] == '-')
        {
            std::string value;
            bool hasValue = false;
            const S_ToolOption* option = FindToolOption(word, value, hasValue);
            if (option && TakenHere(option->m_pName))
            {
                const std::string name = option->m_pName;
                if (hasValue && !option->m_pValueName)
                    throw ToolError("--" + name + " takes no value", true);
                if (option->m_pValueName && !hasValue)
                {
                    if (i + 1 == words.size())
                        throw ToolError("--" + name + " needs a value", true);
                    // Moving i here uses up the value, so even "--" or a word that names an option
                    // is taken as it stands.
                    value = words[++i];
                }
                if (m_mOptions.count(name))
                    throw ToolError("--" + name + " given twice", true);
                m_mOptions[name] = value;
                continue;
            }
            // A dashed word that is no option here falls through to AddArgument while the form has
            // room, as "-1" does; otherwise it is an error. RefuseOption needs m_pCommand, which
            // is set by now because every known option is taken before the command.
            if (!ValueMayFollow())
            {
                if (option)
                    RefuseOption(option->m_pName);
                throw ToolError("unknown option '" + word + "'", true);
            }
        }
        AddArgument(word);
    }
}

bool CommandLine::TakenHere(const std::string& name) const
{
    // The place is tested first because m_pCommand is still null before the command.
    if (m_ePlace == BEFORE_COMMAND || IsEveryCommandOption(name))
        return true;
    if (m_bKnownForm)
        return std::find(m_form.m_vOptions.begin(), m_form.m_vOptions.end(), name) != m_form.m_vOptions.end();
    return m_pCommand->TakesOption(name);
}

bool CommandLine::ValueMayFollow() const
{
    // With an unknown form there is no maximum to compare with, so any number of values may
    // follow.
    return m_ePlace == FORM_ARGUMENTS && (!m_bKnownForm || m_uFormArguments < m_form.m_uMaxArguments);
}

void CommandLine::AddArgument(const std::string& word)
{
    switch (m_ePlace)
    {
    case BEFORE_COMMAND:
        m_pCommand = m_find(word);
        if (!m_pCommand)
            throw ToolError("unknown command '" + word + "'", true);
        // m_bKnownForm is still false, so this checks against the command as a whole. The empty
        // name then asks for a form without a name, such as convert's, whose arguments start at
        // once; otherwise the next word is the form.
        CheckOptionsGiven();
        m_bKnownForm = m_pCommand->FindForm("", m_form);
        m_ePlace = m_bKnownForm ? FORM_ARGUMENTS : FORM;
        return;
    case FORM:
        m_vArguments.push_back(word);
        // An unknown form is no error here: the word is kept as the first argument for the command
        // to judge.
        m_bKnownForm = m_pCommand->FindForm(word, m_form);
        m_ePlace = FORM_ARGUMENTS;
        // Must follow FindForm, so that "crypt --hex encrypt" is refused once encrypt, which lists
        // only --size, is known.
        CheckOptionsGiven();
        return;
    case FORM_ARGUMENTS:
        if (m_bKnownForm && m_uFormArguments == m_form.m_uMaxArguments)
            throw ToolError("unexpected argument '" + word + "'", true);
        m_vArguments.push_back(word);
        ++m_uFormArguments;
        return;
    }
}

void CommandLine::RefuseOption(const std::string& name) const
{
    std::string taker = m_pCommand->Name();
    // The form is named only when the command takes the option elsewhere; otherwise the command
    // alone is blamed.
    if (m_pCommand->TakesOption(name) && !m_form.m_sName.empty())
        taker += " " + m_form.m_sName;
    throw ToolError("'" + taker + "' takes no --" + name + " option", true);
}

void CommandLine::CheckOptionsGiven() const
{
    for (const auto& option : m_mOptions)
        if (!IsEveryCommandOption(option.first) &&
            (!m_pCommand->TakesOption(option.first) ||
             (m_bKnownForm && std::find(m_form.m_vOptions.begin(), m_form.m_vOptions.end(), option.first) ==
                                  m_form.m_vOptions.end())))
            RefuseOption(option.first);
}

} // namespace velcore_tool
