// SPDX-License-Identifier: BSL-1.0
// The tool's bash completion (tools/velcore.bash-completion), run by a real
// bash: what it offers is compared with what the tool's own help says it
// takes, so that a command, form or option added to the tool and not to the
// completion is caught, and the values it offers are handed to the tool.
#include "support/CommandRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using velcore_test::CommandResult;
using velcore_test::RunCommand;
using Words = std::set<std::string>;

// Sources the completion in a bash started in dir, and calls the function
// it registered for velcore as bash would for words (the last one is the
// word under the cursor); returns what it offers.
Words Complete(const std::vector<std::string>& words, const std::string& dir = ".")
{
    static const char* const script =
        "cd \"$1\" || exit 1\n"
        "source \"$2\" || exit 1\n"
        "shift 2\n"
        "function=$(complete -p velcore | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p')\n"
        "[ -n \"$function\" ] || exit 1\n"
        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
        "\"$function\" velcore \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
        "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> args = {"--norc", "--noprofile", "-c", script, "bash", dir, VELCORE_BASH_COMPLETION};
    args.insert(args.end(), words.begin(), words.end());
    const CommandResult result = RunCommand(VELCORE_BASH, args);
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sErr, "");
    Words offered;
    std::istringstream lines(result.m_sOut);
    for (std::string line; std::getline(lines, line);)
        offered.insert(line);
    return offered;
}

std::string Help(const std::vector<std::string>& args)
{
    const CommandResult result = RunCommand(VELCORE_TOOL, args);
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    return result.m_sOut;
}

// The commands that the general help lists, and the options it names for
// every command.
struct GeneralHelp
{
    std::vector<std::string> m_vCommands;
    Words m_sOptions;
};

GeneralHelp ReadGeneralHelp()
{
    GeneralHelp help;
    std::istringstream lines(Help({"--help"}));
    enum { OTHER, COMMANDS, OPTIONS } section = OTHER;
    const std::regex command("^  ([a-z]+) .*");
    const std::regex option("--[a-z][a-z-]*");
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty())
            section = OTHER;
        else if (line == "commands:")
            section = COMMANDS;
        else if (line == "options of every command:")
            section = OPTIONS;
        std::smatch match;
        if (section == COMMANDS && std::regex_match(line, match, command))
            help.m_vCommands.push_back(match[1]);
        if (section == OPTIONS)
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
                help.m_sOptions.insert(it->str());
    }
    return help;
}

// The forms of a command and the options each takes, from the usage lines
// of its help ("  velcore proc launch CMDLINE [--wait MS] [--workdir DIR]
// description"); a command without forms has one, "".
std::map<std::string, Words> ReadForms(const std::string& command)
{
    std::map<std::string, Words> forms;
    std::istringstream lines(Help({command, "--help"}));
    const std::string prefix = "  velcore " + command + " ";
    const std::regex form("^([a-z]+)( |$).*");
    const std::regex option("--[a-z][a-z-]*");
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(prefix, 0) != 0)
            continue;
        // The synopsis ends where the description begins, after two spaces.
        std::string synopsis = line.substr(prefix.size());
        synopsis = synopsis.substr(0, synopsis.find("  "));
        std::smatch match;
        const std::string name = std::regex_match(synopsis, match, form) ? match[1].str() : std::string();
        Words& options = forms[name];
        for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), option), end; it != end; ++it)
            options.insert(it->str());
    }
    return forms;
}

TEST(ToolCompletion, OffersTheCommandsFormsAndOptionsOfTheHelp)
{
    const GeneralHelp help = ReadGeneralHelp();
    ASSERT_FALSE(help.m_vCommands.empty());
    ASSERT_FALSE(help.m_sOptions.empty());
    EXPECT_EQ(Complete({"velcore", ""}), Words(help.m_vCommands.begin(), help.m_vCommands.end()));
    EXPECT_EQ(Complete({"velcore", "--"}), help.m_sOptions);

    for (const std::string& command : help.m_vCommands)
    {
        const std::map<std::string, Words> forms = ReadForms(command);
        ASSERT_FALSE(forms.empty()) << command;
        if (!forms.count(""))
        {
            Words names;
            for (const auto& form : forms)
                names.insert(form.first);
            EXPECT_EQ(Complete({"velcore", command, ""}), names) << command;
        }
        for (const auto& form : forms)
        {
            Words expected = help.m_sOptions;
            expected.insert(form.second.begin(), form.second.end());
            std::vector<std::string> words = {"velcore", command};
            if (!form.first.empty())
                words.push_back(form.first);
            words.push_back("--");
            EXPECT_EQ(Complete(words), expected) << command << " " << form.first;
        }
    }
}

TEST(ToolCompletion, OffersFilesFoldersAndNothingWhereTheyAreNotTaken)
{
    velcore_test::TempDir dir;
    std::ofstream(dir.File("config.xml")) << "<a/>";
    std::ofstream(dir.File("two words.xml")) << "<a/>";
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("sub")));
    const Words all = {"config.xml", "sub", "two words.xml"};

    const struct
    {
        std::vector<std::string> m_vWords;
        Words m_sOffered;
    } cases[] = {
        {{"velcore", "xpath", "get", ""}, all},
        {{"velcore", "xpath", "dump", "config.xml", ""}, all},
        {{"velcore", "convert", "t"}, {"two words.xml"}},
        {{"velcore", "xpath", "set", "f", "/a", "v", "--output", ""}, all},
        {{"velcore", "convert", "f", "--output", "=", "c"}, {"config.xml"}},
        {{"velcore", "convert", "f", "-o", "s"}, {"sub"}},
        {{"velcore", "proc", "launch", "prog", "--workdir", ""}, {"sub"}},
        // Arguments that are no files: an XPath, a value, a text.
        {{"velcore", "xpath", "get", "config.xml", ""}, {}},
        {{"velcore", "xpath", "set", "config.xml", "/a", ""}, {}},
        {{"velcore", "crypt", "encrypt", ""}, {}},
        // Options and their values are passed over to find the command.
        {{"velcore", "--max-input", "1M", "x"}, {"xpath"}},
        {{"velcore", "-v", "crypt", ""}, {"decrypt", "encrypt"}},
        {{"velcore", "-m", "1M", "crypt", "decrypt", "--h"}, {"--help", "--hex"}},
        // A word that begins with - and names no option is an argument, as
        // the tool takes it: convert has its FILE.
        {{"velcore", "convert", "-", ""}, {}},
        {{"velcore", "convert", "-weird.txt", ""}, {}},
        {{"velcore", "convert", "--output", "=", "out.txt", "c"}, {"config.xml"}},
        // After -- every word is an argument.
        {{"velcore", "crypt", "encrypt", "--", "-"}, {}},
        {{"velcore", "convert", "--", "c"}, {"config.xml"}},
    };
    for (const auto& c : cases)
    {
        std::string line;
        for (const std::string& word : c.m_vWords)
            line += "[" + word + "]";
        EXPECT_EQ(Complete(c.m_vWords, dir.Path()), c.m_sOffered) << line;
    }
}

TEST(ToolCompletion, OffersValuesThatTheToolTakes)
{
    velcore_test::TempDir dir;
    const std::string file = dir.File("plain.txt");
    std::ofstream(file) << "plain text\n";

    const Words encodings = Complete({"velcore", "convert", "plain.txt", "--from", ""}, dir.Path());
    EXPECT_EQ(encodings.size(), 4u);
    for (const std::string& encoding : encodings)
    {
        const CommandResult result = RunCommand(VELCORE_TOOL, {"convert", file, "--from", encoding});
        EXPECT_EQ(result.m_iStatus, 0) << encoding << ": " << result.m_sErr;
    }

    const Words sizes = Complete({"velcore", "crypt", "encrypt", "text", "--size", ""});
    EXPECT_EQ(sizes.size(), 8u);
    for (const std::string& size : sizes)
    {
        const CommandResult result = RunCommand(VELCORE_TOOL, {"crypt", "encrypt", "text", "--size", size});
        EXPECT_EQ(result.m_iStatus, 0) << size << ": " << result.m_sErr;
    }

    const Words ciphers = Complete({"velcore", "cipher", "encrypt", "--cipher", "aes-256-cb"});
    if (RunCommand(VELCORE_BASH, {"-c", "command -v openssl"}).m_iStatus != 0)
        GTEST_SKIP() << "no openssl command to list the ciphers";
    ASSERT_EQ(ciphers, Words{"aes-256-cbc"});
    const CommandResult result = RunCommand(VELCORE_TOOL, {"cipher", "encrypt", "--cipher", "aes-256-cbc", "text"}, "",
                                            {{"VELCORE_PASSPHRASE", "phrase"}});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
}

} // namespace
