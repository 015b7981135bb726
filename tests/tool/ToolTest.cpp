// SPDX-License-Identifier: BSL-1.0
// The command-line tool, run as a process for each command.
#include "process/ProcessTestSupport.h"
#include "support/CommandRunner.h"

#include <velcore/Version.h>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "support/OtherUser.h"
#include "support/PosixOnly.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#if defined(_WIN32)
#include <win32/win32.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace {

using velcore_test::CommandResult;
using velcore_test::RunCommand;

// The tool's output as it wrote it, byte for byte.
CommandResult ToolBytes(const std::vector<std::string>& args, const std::string& input = std::string(),
                        const std::map<std::string, std::string>& env = {})
{
    return RunCommand(VELCORE_TOOL, args, input, env);
}

// The tool's text output, its lines ended by "\n".
CommandResult Tool(const std::vector<std::string>& args, const std::string& input = std::string(),
                   const std::map<std::string, std::string>& env = {})
{
    return velcore_test::RunTextCommand(VELCORE_TOOL, args, input, env);
}

// The path of this test program.
std::string ThisProgram()
{
    char path[4096] = {0};
#if defined(_WIN32)
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
#else
    if (readlink("/proc/self/exe", path, sizeof path - 1) < 0)
        path[0] = '\0';
#endif
    return path;
}

// This process's id, as text.
std::string OwnId()
{
    return std::to_string(Poco::Process::id());
}

// One line on standard error, beginning with the tool's name.
void ExpectOneErrorLine(const CommandResult& result)
{
    EXPECT_NE(result.m_iStatus, 0);
    ASSERT_FALSE(result.m_sErr.empty());
    EXPECT_EQ(result.m_sErr.rfind("velcore: ", 0), 0u) << result.m_sErr;
    EXPECT_EQ(result.m_sErr.find('\n'), result.m_sErr.size() - 1) << result.m_sErr;
}

// `velcore xpath ARGS` fails with status 1, one error line holding reason,
// and nothing on standard output.
void ExpectXPathFailure(const std::vector<std::string>& xpathArgs, const char* reason)
{
    std::vector<std::string> args{"xpath"};
    args.insert(args.end(), xpathArgs.begin(), xpathArgs.end());
    const CommandResult result = Tool(args);
    ExpectOneErrorLine(result);
    EXPECT_EQ(result.m_iStatus, 1) << reason;
    EXPECT_NE(result.m_sErr.find(reason), std::string::npos) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "") << reason;
}

std::string WriteFile(const Poco::TemporaryFile& file, const std::string& bytes)
{
    std::ofstream out(file.path(), std::ios::binary);
    out << bytes;
    return file.path();
}

// A file named in UTF-8, on Windows too.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Tool, EveryCommandHasHelp)
{
    for (const char* command : {"xpath", "crypt", "cipher", "convert", "proc", "windows"})
    {
        const CommandResult result = Tool({command, "--help"});
        EXPECT_EQ(result.m_iStatus, 0) << command;
        EXPECT_NE(result.m_sOut.find(std::string("velcore ") + command), std::string::npos) << result.m_sOut;
    }
    const CommandResult general = Tool({"--help"});
    EXPECT_EQ(general.m_iStatus, 0);
    EXPECT_NE(general.m_sOut.find("commands:"), std::string::npos);

    for (const char* option : {"--version", "-V"})
    {
        const CommandResult version = Tool({option});
        EXPECT_EQ(version.m_iStatus, 0) << option;
        EXPECT_EQ(version.m_sOut, std::string("velcore ") + VELCORE_VERSION_STRING + "\n") << option;
    }
}

#if defined(VELCORE_MAN_PAGE)
// The variables that the tool's and the library's sources read with getenv.
std::set<std::string> VariablesReadInTheSources()
{
    std::set<std::string> variables;
    const std::regex read("getenv\\(\"([A-Za-z0-9_]+)\"\\)");
    for (const char* folder : {"tools", "src", "platform"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(VELCORE_SOURCE_DIR) / folder))
        {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            const std::string text = ReadFile(entry.path().string());
            for (std::sregex_iterator it(text.begin(), text.end(), read), last; it != last; ++it)
                variables.insert((*it)[1]);
        }
    return variables;
}

// The manual page renders without a warning, has the sections of a GNU
// tool's page in their order, and holds every help text of the tool, each
// line in its order; its ENVIRONMENT names every variable that the tool,
// or a library for it, reads.
TEST(Tool, ManualPageHoldsEveryHelpText)
{
    VELCORE_POSIX_ONLY("groff is a Linux program; the Linux build checks the same page");
    const CommandResult check = RunCommand("groff", {"-ww", "-z", "-man", VELCORE_MAN_PAGE});
    EXPECT_EQ(check.m_iStatus, 0);
    EXPECT_EQ(check.m_sErr, "");
    const CommandResult page = RunCommand("groff", {"-man", "-Tutf8", "-P-cbou", "-rLL=200n", VELCORE_MAN_PAGE});
    ASSERT_EQ(page.m_iStatus, 0) << page.m_sErr;

    const std::vector<std::string> sections = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "COMMANDS", "OPTIONS",
                                               "EXIT STATUS", "ENVIRONMENT", "FILES",       "EXAMPLES", "SEE ALSO"};
    std::map<std::string, std::size_t> at;
    std::size_t position = 0;
    for (const std::string& section : sections)
    {
        position = page.m_sOut.find("\n" + section + "\n", position);
        ASSERT_NE(position, std::string::npos) << section << " missing or out of order:\n" << page.m_sOut;
        at[section] = position;
    }

    // The general help's parts go to the sections, in its order: its usage
    // line is the synopsis, its headings are the sections' own. The
    // commands' helps follow in COMMANDS.
    std::vector<std::vector<std::string>> helps{{"--help"}};
    for (const char* command : {"xpath", "crypt", "cipher", "convert", "proc", "windows"})
        helps.push_back({command, "--help"});
    position = 0;
    for (const auto& args : helps)
    {
        if (args[0] == "xpath")
            position = at["COMMANDS"];
        std::istringstream help(Tool(args).m_sOut);
        std::string line;
        while (std::getline(help, line))
        {
            line.erase(0, line.find_first_not_of(' '));
            if (args.size() == 1)
            {
                if (line == "commands:" || line == "exit status:" || line == "environment:")
                    continue;
                if (line.rfind("usage: ", 0) == 0)
                    line.erase(0, 7);
            }
            if (line.empty())
                continue;
            const std::size_t found = page.m_sOut.find(line, position);
            ASSERT_NE(found, std::string::npos) << "velcore " << args[0] << ": '" << line << "' is not in the page";
            position = found + line.size();
        }
    }
    EXPECT_LT(position, at["OPTIONS"]) << "the commands' helps are in COMMANDS";

    // Those that Poco and Xlib read for the tool, and those of the sources.
    std::set<std::string> variables = VariablesReadInTheSources();
    ASSERT_TRUE(variables.count("VELCORE_PASSPHRASE"));
    variables.insert({"TMPDIR", "XAUTHORITY"});
    const std::string environment = page.m_sOut.substr(at["ENVIRONMENT"], at["FILES"] - at["ENVIRONMENT"]);
    for (const std::string& variable : variables)
        EXPECT_NE(environment.find(variable), std::string::npos) << variable << " is not in ENVIRONMENT";
}
#endif

TEST(Tool, UsageErrorsAreOneLine)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"nonsense"},
                                                                  {"xpath"},
                                                                  {"crypt", "encrypt"},
                                                                  {"--bogus-option"},
                                                                  {"proc", "find", "x", "abc"},
                                                                  {"crypt", "decrypt", "00", "--cipher", "x"},
                                                                  {"xpath", "get", "f", "/a", "--size", "16"},
                                                                  {"windows", "list", "--output", "x"},
                                                                  {"convert", "-", "--max-input", "lots"}})
    {
        const CommandResult result = Tool(args);
        ExpectOneErrorLine(result);
        EXPECT_EQ(result.m_iStatus, 2) << result.m_sErr;
    }
    EXPECT_NE(Tool({"crypt", "decrypt", "00", "--cipher", "x"}).m_sErr.find("'crypt' takes no --cipher option"),
              std::string::npos);
}

// The command line as the GNU tools read theirs: an option is one only as
// the tool names it, and only where the command takes it; where a value may
// stand, any other word that begins with - is that value.
TEST(Tool, CommandLineTakesOptionsOnlyAsTheToolNamesThem)
{
    const struct
    {
        std::vector<std::string> m_vArgs;
        const char* m_pErr;
    } refused[] = {
        {{"--bogus"}, "velcore: unknown option '--bogus' (see 'velcore --help')\n"},
        {{"crypt", "encrypt", "a", "--bogus"}, "velcore: unknown option '--bogus' (see 'velcore crypt --help')\n"},
        {{"crypt", "-q", "encrypt", "a"}, "velcore: unknown option '-q' (see 'velcore crypt --help')\n"},
        // No abbreviation, no letters run together, no value joined to a letter.
        {{"--verb", "crypt", "encrypt", "a"}, "velcore: unknown option '--verb' (see 'velcore --help')\n"},
        {{"-vx", "crypt", "decrypt", "00"}, "velcore: unknown option '-vx' (see 'velcore --help')\n"},
        {{"crypt", "encrypt", "a", "-s32"}, "velcore: unknown option '-s32' (see 'velcore crypt --help')\n"},
        // An option of another form, or of another command, before or after.
        {{"crypt", "encrypt", "a", "--hex"}, "velcore: 'crypt encrypt' takes no --hex option (see 'velcore crypt --help')\n"},
        {{"-x", "crypt", "encrypt", "a"}, "velcore: 'crypt encrypt' takes no --hex option (see 'velcore crypt --help')\n"},
        {{"crypt", "encrypt", "a", "-c", "x"}, "velcore: 'crypt' takes no --cipher option (see 'velcore crypt --help')\n"},
        {{"crypt", "encrypt", "a", "--size"}, "velcore: --size needs a value (see 'velcore crypt --help')\n"},
        {{"crypt", "decrypt", "00", "--hex=yes"}, "velcore: --hex takes no value (see 'velcore crypt --help')\n"},
        {{"crypt", "encrypt", "a", "b"}, "velcore: unexpected argument 'b' (see 'velcore crypt --help')\n"},
        // An option that the form takes stays an option.
        {{"crypt", "decrypt", "-x"}, "velcore: missing HEX (see 'velcore crypt --help')\n"},
    };
    for (const auto& c : refused)
    {
        const CommandResult result = Tool(c.m_vArgs);
        EXPECT_EQ(result.m_sErr, c.m_pErr);
        EXPECT_EQ(result.m_iStatus, 2) << c.m_pErr;
        EXPECT_EQ(result.m_sOut, "") << c.m_pErr;
    }

    // Texts that begin with -, with and without --, and option values
    // after = or in the next word, whatever it begins with.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"crypt", "encrypt", "-x"},
             {"crypt", "encrypt", "--cipher"},
             {"crypt", "--", "encrypt", "-s"},
             {"crypt", "encrypt", "--size=32", "-1"},
             {"-s", "48", "crypt", "encrypt", "-"}})
    {
        const CommandResult sealed = Tool(args);
        ASSERT_EQ(sealed.m_iStatus, 0) << args.back() << ": " << sealed.m_sErr;
        EXPECT_EQ(Tool({"crypt", "decrypt", sealed.m_sOut.substr(0, 32)}).m_sOut, args.back() + "\n");
    }
    EXPECT_EQ(Tool({"crypt", "encrypt", "--size=32", "-1"}).m_sOut.size(), 65u);
    EXPECT_EQ(Tool({"-s", "48", "crypt", "encrypt", "-"}).m_sOut.size(), 97u);

    velcore_test::TempDir dir;
    const std::string file = dir.File("cfg.xml");
    WriteFile(file, "<cfg><n>1</n><name>x</name></cfg>");
    for (const std::string value : {"-dash", "-1", "--indent"})
    {
        CommandResult result = Tool({"xpath", "set", file, "/cfg/name", value});
        EXPECT_EQ(result.m_iStatus, 0) << value << ": " << result.m_sErr;
        EXPECT_EQ(Tool({"xpath", "get", file, "/cfg/name"}).m_sOut, value + "\n");
    }
    EXPECT_EQ(Tool({"xpath", "set", file, "/cfg/n", "-v", "-v"}).m_sErr,
              "velcore: --verbose given twice (see 'velcore xpath --help')\n");
    EXPECT_EQ(Tool({"xpath", "set", file, "/cfg/n", "--", "-v"}).m_iStatus, 0);
    EXPECT_EQ(Tool({"xpath", "get", file, "/cfg/n"}).m_sOut, "-v\n");
}

// Each failure says what went wrong, without --verbose and in one line.
TEST(Tool, XPathFailuresGiveTheReason)
{
    VELCORE_POSIX_ONLY("a Windows program's arguments are Unicode text: the bytes that are no UTF-8 never reach "
                       "the tool");
    Poco::TemporaryFile good;
    WriteFile(good, "<a><b>x</b><b>y</b><c n=\"3\"/></a>");
    Poco::TemporaryFile broken;
    WriteFile(broken, "<a>\n<b></a>");

    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"get", good.path(), "/a/b["}, "'/a/b[' is not a valid XPath expression: Invalid expression"},
        {{"count", good.path(), "/a/b["}, "'/a/b[' is not a valid XPath expression"},
        {{"list", good.path(), "/a/none"}, "no node selected by '/a/none' in "},
        {{"get", good.path(), "count(/a/b)"}, "'count(/a/b)' gives a number (2), not nodes"},
        {{"eval", good.path(), "nosuch(1)"}, "'nosuch(1)' cannot be evaluated: Unregistered function"},
        {{"get", broken.path(), "/a"}, ": line 2: Opening and ending tag mismatch: b line 2 and a"},
        {{"get", "/nonexistent/file.xml", "/a"}, "cannot read /nonexistent/file.xml: No such file or directory"},
        {{"set", good.path(), "/a/b", "v"}, "'/a/b' selects 2 nodes of "},
        {{"set", good.path(), "/a/c/@n", "x\x01y"}, "VALUE cannot be held by XML: it holds the character U+0001"},
        {{"set", good.path(), "/a/c/@n", "\xC3("}, "VALUE cannot be held by XML: it is not UTF-8 text"},
        {{"set", good.path(), "/", "v"}, "'/' selects a node whose content cannot be set"},
    };
    const std::string before = ReadFile(good.path());
    for (const auto& c : cases)
    {
        ExpectXPathFailure(c.args, c.reason);
    }
    EXPECT_EQ(ReadFile(good.path()), before) << "no failed set changes the file";

    EXPECT_EQ(Tool({"xpath", "count", good.path(), "/a/none"}).m_sOut, "0\n");
}

// What the library refuses, the tool refuses with the reason: a character
// that the file's encoding cannot hold where no character reference is
// read, a value that would end a comment, a file whose entity references
// stand for far more than it holds.
TEST(Tool, XPathRefusesWhatTheFileCannotHold)
{
    Poco::TemporaryFile latin1;
    WriteFile(latin1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a><!--c--></a>\n");
    Poco::TemporaryFile entities;
    std::string references;
    for (int i = 0; i < 1000; ++i)
        references += "&e;";
    WriteFile(entities, "<!DOCTYPE a [<!ENTITY e '" + std::string(5000, 'x') + "'>]><a>" + references + "</a>");
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"set", latin1.path(), "/a/comment()", "\xE2\x82\xAC"},
         "VALUE cannot be written in the node '/a/comment()' selects: the file's encoding ISO-8859-1 cannot hold all of "
         "its characters in that node"},
        {{"set", latin1.path(), "/a/comment()", "a--b"},
         "VALUE cannot be written in the node '/a/comment()' selects: a comment cannot hold \"--\""},
        {{"get", entities.path(), "/a"}, ": entity references expand the text beyond "},
        {{"eval", entities.path(), "string-length(/a)"}, ": entity references expand the text beyond "},
        {{"set", entities.path(), "/a", "v"}, ": entity references expand the text beyond "},
    };
    const std::string before = ReadFile(latin1.path());
    for (const auto& c : cases)
    {
        ExpectXPathFailure(c.args, c.reason);
    }
    EXPECT_EQ(ReadFile(latin1.path()), before) << "no failed set changes the file";
    EXPECT_EQ(Tool({"xpath", "set", latin1.path(), "/a/comment()", "\xC3\xA9"}).m_iStatus, 0);
    EXPECT_EQ(Tool({"xpath", "get", latin1.path(), "/a/comment()"}).m_sOut, "\xC3\xA9\n");
}

TEST(Tool, XPathEvalPrintsAnyValue)
{
    Poco::TemporaryFile file;
    WriteFile(file, "<a><ecu km=\"10\">A</ecu><ecu km=\"32\">B&amp;C</ecu></a>");
    const struct
    {
        const char* expression;
        const char* output;
    } cases[] = {
        {"count(//ecu)", "2\n"},       {"sum(//ecu/@km)", "42\n"},        {"sum(//ecu/@km) div 4", "10.5\n"},
        {"string(//ecu[2])", "B&C\n"}, {"count(//ecu) > 1", "true\n"},    {"//ecu/@km", "km=\"10\"\nkm=\"32\"\n"},
        {"//ecu[2]", "<ecu km=\"32\">B&amp;C</ecu>\n"}, {"number('x')", "NaN\n"},
    };
    for (const auto& c : cases)
    {
        const CommandResult result = Tool({"xpath", "eval", file.path(), c.expression});
        EXPECT_EQ(result.m_iStatus, 0) << c.expression << ": " << result.m_sErr;
        EXPECT_EQ(result.m_sOut, c.output) << c.expression;
    }
    EXPECT_EQ(Tool({"xpath", "eval", file.path(), "//none"}).m_iStatus, 1);
}

// "-" is standard input or output wherever a file is named.
TEST(Tool, DashIsAStandardStream)
{
    const std::string document = "<a><b>x</b><c n=\"3\"/></a>";
    EXPECT_EQ(Tool({"xpath", "get", "-", "/a/b"}, document).m_sOut, "x\n");
    EXPECT_EQ(Tool({"xpath", "eval", "-", "count(/a/*)"}, document).m_sOut, "2\n");
    const CommandResult set = Tool({"xpath", "set", "-", "/a/c/@n", "4"}, document);
    EXPECT_EQ(set.m_iStatus, 0) << set.m_sErr;
    EXPECT_NE(set.m_sOut.find("<c n=\"4\"/>"), std::string::npos) << set.m_sOut;

    Poco::TemporaryFile file;
    WriteFile(file, document);
    CommandResult dump = ToolBytes({"xpath", "dump", file.path(), "-"});
    EXPECT_EQ(dump.m_iStatus, 0) << dump.m_sErr;
    EXPECT_EQ(dump.m_sOut, document + "\n");
    dump = Tool({"xpath", "dump", file.path(), "-", "--indent"});
    EXPECT_EQ(dump.m_iStatus, 0) << dump.m_sErr;
    EXPECT_NE(dump.m_sOut.find("  <b>x</b>\n"), std::string::npos) << dump.m_sOut;
    EXPECT_EQ(ReadFile(file.path()), document);

    const CommandResult converted = Tool({"convert", "-", "--output", "-"}, "caf\xE9");
    EXPECT_EQ(converted.m_iStatus, 0) << converted.m_sErr;
    EXPECT_EQ(converted.m_sOut, "caf\xC3\xA9");
}

// A document without end on standard input stops at the limit, which
// --max-input moves.
TEST(Tool, StandardInputIsCapped)
{
    const std::string big(300 * 1024, 'x');
    CommandResult result = Tool({"convert", "-", "--max-input", "256K"}, big);
    ExpectOneErrorLine(result);
    EXPECT_NE(result.m_sErr.find("standard input holds more than 262144 bytes"), std::string::npos) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "");
    result = Tool({"convert", "-", "--max-input", "1M"}, big);
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut.size(), big.size());
    result = Tool({"cipher", "encrypt", "--cipher", "aes-256-cbc", "--max-input", "8"}, "pass phrase\ntext\n",
                  {{"VELCORE_PASSPHRASE", ""}});
    ExpectOneErrorLine(result);
}

// Output that does not arrive is a failure: a pipe closed by its reader,
// a full device.
TEST(Tool, OutputThatCannotBeWrittenFails)
{
    // The tool reads its document first, so the pipe is closed before it
    // writes.
    Poco::Pipe in, out, err;
    Poco::ProcessHandle handle =
        Poco::Process::launch(VELCORE_TOOL, {"xpath", "get", "-", "/a"}, std::string(), &in, &out, &err);
    out.close(Poco::Pipe::CLOSE_READ);
    {
        Poco::PipeOutputStream input(in);
        input << "<a>text</a>";
        input.close();
    }
    Poco::PipeInputStream errors(err);
    const std::string message((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(handle.wait(), 1);
    EXPECT_NE(message.find("velcore: cannot write standard output"), std::string::npos) << message;

#if !defined(_WIN32)
    // Opened for writing, /dev/full refuses every byte; the device itself
    // is never replaced.
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, full, STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(VELCORE_TOOL), const_cast<char*>("--help"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VELCORE_TOOL, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(full);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
#endif
}

TEST(Tool, XPathReadsAndChangesAFile)
{
    Poco::TemporaryFile file;
    WriteFile(file, "<a><b>x</b><b>\xC3\xA9</b><c n=\"3\"/></a>");
    CommandResult result = Tool({"xpath", "get", file.path(), "/a/b"});
    EXPECT_EQ(result.m_iStatus, 0);
    EXPECT_EQ(result.m_sOut, "x\n");
    result = Tool({"xpath", "list", file.path(), "/a/b"});
    EXPECT_EQ(result.m_sOut, "x\n\xC3\xA9\n");
    result = Tool({"xpath", "count", file.path(), "/a/b"});
    EXPECT_EQ(result.m_sOut, "2\n");

    ExpectOneErrorLine(Tool({"xpath", "get", file.path(), "/a/none"}));
    ExpectOneErrorLine(Tool({"xpath", "set", file.path(), "/a/b", "two nodes"}));
    EXPECT_EQ(Tool({"xpath", "set", file.path(), "/a/c/@n", "4"}).m_iStatus, 0);
    EXPECT_EQ(Tool({"xpath", "get", file.path(), "/a/c/@n"}).m_sOut, "4\n");

    Poco::TemporaryFile out;
    EXPECT_EQ(Tool({"xpath", "dump", file.path(), out.path()}).m_iStatus, 0);
    EXPECT_NE(ReadFile(out.path()).find("<c n=\"4\"/>"), std::string::npos);
    ExpectOneErrorLine(Tool({"xpath", "get", "/nonexistent/file.xml", "/a"}));
}

// set and dump write the file as it is, its layout and the blank text
// between its elements included, apart from the node set; dump --indent
// indents it as the library's Dump does. Reads see the file as the library
// loads it, without the blank text.
TEST(Tool, XPathSetAndDumpKeepTheFileAsItIs)
{
    const std::string original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<cfg>\n"
                                 "      <p><b>Hello</b> <i>world</i></p>\n"
                                 "  <n a=\"1\">old</n>\n"
                                 "\t<!-- note -->\n"
                                 " <e/>   \n"
                                 "</cfg>\n";
    std::string changed = original;
    changed.replace(changed.find("old"), 3, "new");
    velcore_test::TempDir dir;
    const std::string file = dir.File("cfg.xml");
    WriteFile(file, original);

    CommandResult result = ToolBytes({"xpath", "dump", file, "-"});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, original);
    const std::string dumped = dir.File("dumped.xml");
    EXPECT_EQ(Tool({"xpath", "dump", file, dumped}).m_iStatus, 0);
    EXPECT_EQ(ReadFile(dumped), original);

    result = Tool({"xpath", "set", file, "/cfg/n", "new"});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(ReadFile(file), changed);

    result = Tool({"xpath", "dump", file, "-", "--indent"});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfg>\n  <p>\n    <b>Hello</b>\n    "
                             "<i>world</i>\n  </p>\n  <n a=\"1\">new</n>\n  <!-- note -->\n  <e/>\n</cfg>\n");
    EXPECT_EQ(Tool({"xpath", "get", file, "/cfg/p"}).m_sOut, "Helloworld\n");
    ExpectOneErrorLine(Tool({"xpath", "set", file, "/cfg/n", "x", "--indent"}));
    EXPECT_EQ(ReadFile(file), changed);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Runs the tool in a child whose address space is limited to limit bytes:
// the child sets RLIMIT_AS, then becomes the tool.
CommandResult ToolWithMemoryLimit(const std::vector<std::string>& args, rlim_t limit)
{
    velcore_test::TempDir dir;
    const std::string out = dir.File("out");
    const std::string err = dir.File("err");
    std::vector<std::string> all{VELCORE_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    CommandResult result;
    const pid_t child = fork();
    if (child == 0)
    {
        const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const struct rlimit memory = {limit, limit};
        if (outFile < 0 || errFile < 0 || dup2(outFile, STDOUT_FILENO) < 0 || dup2(errFile, STDERR_FILENO) < 0 ||
            setrlimit(RLIMIT_AS, &memory) != 0)
            _exit(126);
        execv(VELCORE_TOOL, argv.data());
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    result.m_iStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.m_sOut = ReadFile(out);
    result.m_sErr = ReadFile(err);
    return result;
}
#endif

// Where libxml2 runs out of memory it gives an empty text, a zero, a text
// cut short; the tool fails instead, saying why: a file whose entity
// references stand for more than memory holds is refused at load, and an
// expression whose value does not fit is an evaluation that failed, in the
// library's reads as in the tool's own.
TEST(Tool, XPathFailsWhereMemoryRunsOut)
{
    VELCORE_POSIX_ONLY("the address space of a child is limited with setrlimit");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif !defined(_WIN32)
    const rlim_t limit = rlim_t(128) << 20;
    velcore_test::TempDir dir;
    // 62 KB that stand for 200 MB of text.
    const std::string entities = dir.File("entities.xml");
    std::string references;
    for (int i = 0; i < 4000; ++i)
        references += "&e;";
    WriteFile(entities, "<!DOCTYPE r [<!ENTITY e '" + std::string(50000, 'x') + "'>]><r>" + references + "</r>");
    // 4 MB whose concatenation forty times is 160 MB (libxml2 measures
    // the growing text at each step: more steps would take long).
    const std::string text = dir.File("text.xml");
    WriteFile(text, "<r>" + std::string(4000000, 'x') + "</r>");
    std::string concatenation = "concat(/r";
    for (int i = 1; i < 40; ++i)
        concatenation += ",/r";
    const std::string length = "string-length(" + concatenation + "))";
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"xpath", "get", entities, "/r"}, ": entity references expand the text beyond "},
        {{"xpath", "eval", entities, "string-length(/r)"}, ": entity references expand the text beyond "},
        {{"xpath", "eval", text, length}, "' cannot be evaluated: Memory allocation failed"},
        {{"xpath", "get", text, "/r[" + length + " > 0]"}, "' cannot be evaluated: Memory allocation failed"},
    };
    for (const auto& c : cases)
    {
        const CommandResult result = ToolWithMemoryLimit(c.args, limit);
        const std::string label = c.args[1] + " " + c.args[3].substr(0, 20);
        EXPECT_EQ(result.m_iStatus, 1) << label << ": " << result.m_sOut.substr(0, 80);
        EXPECT_EQ(result.m_sOut, "") << label;
        EXPECT_NE(result.m_sErr.find(c.reason), std::string::npos) << label << ": " << result.m_sErr.substr(0, 300);
    }
    // Within the limit the same expression has its value.
    const CommandResult small = ToolWithMemoryLimit({"xpath", "eval", text, "string-length(concat(/r,/r))"}, limit);
    EXPECT_EQ(small.m_iStatus, 0) << small.m_sErr;
    EXPECT_EQ(small.m_sOut, "8000000\n");
#endif
}

// set takes values with Windows line ends, as the library does: element
// text keeps its carriage returns through the file, a comment or processing
// instruction reads back what XML's end-of-line rule makes of them; and dump
// writes a file whose carriage returns survive.
TEST(Tool, XPathSetAndDumpKeepCarriageReturnsAsXmlDoes)
{
    Poco::TemporaryFile file;
    WriteFile(file, "<a><b>1</b><!--c--><?t d?><e>p&#13;q</e></a>");
    struct Case
    {
        const char* xpath;
        const char* value;
        const char* length; // string-length of the node once the file is written
    };
    const Case cases[] = {
        {"/a/b", "x\r\ny", "4"},
        {"/a/comment()", "x\r\ny", "3"},
        {"/a/processing-instruction()", " x\ry", "3"},
    };
    for (const Case& c : cases)
    {
        const CommandResult set = Tool({"xpath", "set", file.path(), c.xpath, c.value});
        EXPECT_EQ(set.m_iStatus, 0) << c.xpath << ": " << set.m_sErr;
        EXPECT_EQ(Tool({"xpath", "eval", file.path(), std::string("string-length(") + c.xpath + ")"}).m_sOut,
                  std::string(c.length) + "\n")
            << c.xpath;
    }
    EXPECT_EQ(Tool({"xpath", "get", file.path(), "/a/processing-instruction()"}).m_sOut, "x\ny\n");

    Poco::TemporaryFile out;
    const CommandResult dump = Tool({"xpath", "dump", file.path(), out.path()});
    EXPECT_EQ(dump.m_iStatus, 0) << dump.m_sErr;
    EXPECT_EQ(Tool({"xpath", "eval", out.path(), "string-length(/a/b) + string-length(/a/e)"}).m_sOut, "7\n");
}

// Names beyond ASCII, one beyond the ANSI code page too, reach their files
// for reading and writing, and messages name them in the terminal's text.
TEST(Tool, FileNamesBeyondAsciiReachTheirFiles)
{
    velcore_test::TempDir dir;
    for (const std::string name : {"caf\xC3\xA9", "\xE2\x82\xAC", "\xCE\xB1\xCF\x89"})
    {
        const std::string xml = dir.File(name + ".xml");
        WriteFile(xml, "<a><b>x</b></a>");
        CommandResult result = Tool({"xpath", "get", xml, "/a/b"});
        EXPECT_EQ(result.m_sOut, "x\n") << name << ": " << result.m_sErr;
        result = Tool({"xpath", "set", xml, "/a/b", "y"});
        EXPECT_EQ(result.m_iStatus, 0) << name << ": " << result.m_sErr;
        EXPECT_NE(ReadFile(xml).find("<b>y</b>"), std::string::npos) << name;
        EXPECT_EQ(Tool({"xpath", "get", xml, "/a/b"}).m_sOut, "y\n") << name;
        const std::string dumped = dir.File(name + "-dump.xml");
        result = Tool({"xpath", "dump", xml, dumped});
        EXPECT_EQ(result.m_iStatus, 0) << name << ": " << result.m_sErr;
        EXPECT_NE(ReadFile(dumped).find("<b>y</b>"), std::string::npos) << name;

        const std::string text = dir.File(name + ".txt");
        WriteFile(text, "caf\xE9");
        const std::string out = dir.File(name + "-out.txt");
        result = Tool({"convert", text, "--output", out});
        EXPECT_EQ(result.m_iStatus, 0) << name << ": " << result.m_sErr;
        EXPECT_EQ(ReadFile(out), "caf\xC3\xA9") << name;

        result = Tool({"xpath", "get", dir.File(name + "-missing.xml"), "/a"});
        ExpectOneErrorLine(result);
        EXPECT_NE(result.m_sErr.find(velcore_test::AsSystemText(name + "-missing.xml: ")), std::string::npos)
            << result.m_sErr;
    }
}

TEST(Tool, CryptRoundTripsWithTheFixedKey)
{
    CommandResult sealed = Tool({"crypt", "encrypt", "Hello", "--size", "32"});
    ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
    ASSERT_EQ(sealed.m_sOut.size(), 65u) << "32 bytes in hexadecimal and a line feed";
    EXPECT_EQ(sealed.m_sOut, Tool({"crypt", "encrypt", "Hello", "--size", "32"}).m_sOut) << "same key, same bytes";

    const std::string hex = sealed.m_sOut.substr(0, 32);
    CommandResult opened = Tool({"crypt", "decrypt", hex});
    ASSERT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
    EXPECT_EQ(opened.m_sOut, "Hello\n") << "the padding spaces go";
    EXPECT_EQ(Tool({"crypt", "decrypt", hex, "--hex"}).m_sOut, "48656c6c6f2020202020202020202020\n");

    ExpectOneErrorLine(Tool({"crypt", "encrypt", "Hello", "--size", "24"}));
    ExpectOneErrorLine(Tool({"crypt", "decrypt", "zz"}));
    // A text longer than the output is refused, not cut.
    ExpectOneErrorLine(Tool({"crypt", "encrypt", "seventeen letters", "--size", "16"}));
    ExpectOneErrorLine(Tool({"crypt", "encrypt", std::string(113, 't')}));
    EXPECT_NE(Tool({"crypt", "--help"}).m_sOut.find("does not protect"), std::string::npos);
}

TEST(Tool, CryptEscapesWhatIsNotPrintable)
{
    VELCORE_POSIX_ONLY("a Windows program's arguments are Unicode text: a byte that is no UTF-8 never reaches the "
                       "tool");
    // Control characters, a byte outside UTF-8 and a backslash among
    // printable text, an accented letter among them.
    const std::string text = "a\tb\x1b[2J\xff\\ caf\xc3\xa9";
    const CommandResult sealed = Tool({"crypt", "encrypt", text});
    ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
    const CommandResult opened = Tool({"crypt", "decrypt", sealed.m_sOut.substr(0, sealed.m_sOut.size() - 1)});
    ASSERT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
    EXPECT_EQ(opened.m_sOut, "a\\x09b\\x1b[2J\\xff\\\\ caf\xc3\xa9\n");
}

// The invisible characters that change how the line shows are escaped too:
// the right-to-left override U+202E (which would show "txt.exe" as
// "exe.txt"), a right-to-left isolate, a zero-width space and joiner, the
// line separator, the byte order mark and a tag character. Right-to-left
// letters themselves are shown.
TEST(Tool, CryptEscapesWhatChangesHowTheLineShows)
{
    const struct
    {
        std::string text;
        std::string shown;
    } cases[] = {
        {"x\xE2\x80\xAEtxt.exe", "x\\xe2\\x80\\xaetxt.exe"},
        {"a\xE2\x81\xA7" "b\xE2\x81\xA9", "a\\xe2\\x81\\xa7" "b\\xe2\\x81\\xa9"},
        {"a\xE2\x80\x8B" "b\xE2\x80\x8D" "c", "a\\xe2\\x80\\x8b" "b\\xe2\\x80\\x8d" "c"},
        {"a\xE2\x80\xA8" "b\xEF\xBB\xBF" "c", "a\\xe2\\x80\\xa8" "b\\xef\\xbb\\xbf" "c"},
        {"a\xF3\xA0\x80\x81" "b", "a\\xf3\\xa0\\x80\\x81" "b"},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x82\xAC", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x82\xAC"},
    };
    for (const auto& c : cases)
    {
        const CommandResult sealed = Tool({"crypt", "encrypt", c.text});
        ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
        const CommandResult opened = Tool({"crypt", "decrypt", sealed.m_sOut.substr(0, sealed.m_sOut.size() - 1)});
        ASSERT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
        EXPECT_EQ(opened.m_sOut, c.shown + "\n") << c.shown;
    }
}

TEST(Tool, CipherTakesThePassPhraseFromEnvironmentOrInput)
{
    CommandResult sealed = Tool({"cipher", "encrypt", "--cipher", "aes-256-cbc", "secret text"}, "",
                                {{"VELCORE_PASSPHRASE", "correct horse"}});
    ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
    const std::string base64 = sealed.m_sOut.substr(0, sealed.m_sOut.size() - 1);

    CommandResult opened =
        Tool({"cipher", "decrypt", "--cipher", "aes-256-cbc", base64}, "correct horse\n", {{"VELCORE_PASSPHRASE", ""}});
    EXPECT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
    EXPECT_EQ(opened.m_sOut, "secret text");

    CommandResult wrong =
        Tool({"cipher", "decrypt", "--cipher", "aes-256-cbc", base64}, "", {{"VELCORE_PASSPHRASE", "wrong"}});
    ExpectOneErrorLine(wrong);
    EXPECT_EQ(wrong.m_sErr.find("correct horse"), std::string::npos);
    ExpectOneErrorLine(Tool({"cipher", "encrypt", "--cipher", "no-such-cipher", "x"}, "", {{"VELCORE_PASSPHRASE", "p"}}));
    ExpectOneErrorLine(Tool({"cipher", "encrypt", "x"}, "", {{"VELCORE_PASSPHRASE", "p"}}));
    ExpectOneErrorLine(Tool({"cipher", "encrypt", "--cipher", "aes-256-cbc", "x"}, "\n", {{"VELCORE_PASSPHRASE", ""}}));
}

TEST(Tool, CipherKeepsStandardInputByteForByte)
{
    const std::map<std::string, std::string> env = {{"VELCORE_PASSPHRASE", "correct horse"}};
    for (const std::string& text : {std::string("two lines\nend\n"), std::string("no line feed"), std::string("\n\n")})
    {
        const CommandResult sealed = Tool({"cipher", "encrypt", "--cipher", "aes-128-cbc"}, text, env);
        ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
        const CommandResult opened = Tool({"cipher", "decrypt", "--cipher", "aes-128-cbc"}, sealed.m_sOut, env);
        EXPECT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
        EXPECT_EQ(opened.m_sOut, text);
    }
}

// The format gives every text under one pass phrase the same key and IV, and
// the help says so; a key-stream cipher then refuses to encrypt, saying why,
// and still decrypts what it wrote before.
TEST(Tool, CipherStatesItsFormatAndKeyStreamModesOnlyDecrypt)
{
    const CommandResult help = Tool({"cipher", "--help"});
    ASSERT_EQ(help.m_iStatus, 0);
    for (const char* statement : {"the library's own, not that of openssl enc", "with no salt", "deterministic",
                                  "same TEXT under the same", "There is no integrity check", "they only decrypt"})
        EXPECT_NE(help.m_sOut.find(statement), std::string::npos) << statement;

    const std::map<std::string, std::string> env = {{"VELCORE_PASSPHRASE", "workshop pass phrase"}};
    const CommandResult refused = Tool({"cipher", "encrypt", "--cipher", "aes-256-ctr", "two texts"}, "", env);
    ExpectOneErrorLine(refused);
    EXPECT_EQ(refused.m_sOut, "");
    EXPECT_NE(refused.m_sErr.find("'aes-256-ctr': Invalid argument: Cipher aes-256-ctr makes a key stream"),
              std::string::npos)
        << refused.m_sErr;

    // Written by the tool before key-stream ciphers were refused.
    const CommandResult opened =
        Tool({"cipher", "decrypt", "--cipher", "aes-256-ctr", "tFKNLsRtNNfLYHzrtw+ADJMzvOP5ela2HOUSZQ=="}, "", env);
    EXPECT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
    EXPECT_EQ(opened.m_sOut, "stored VIN WF0XXXGCDX1234567");
}

// Each set loads, changes and replaces the whole file: without a lock held
// from load to replace, parallel sets lose each other's changes.
TEST(Tool, ParallelXPathSetsKeepEveryChange)
{
    const int kWriters = 20;
    Poco::TemporaryFile file;
    std::string document = "<cfg>";
    for (int i = 0; i < kWriters; ++i)
        document += "<n" + std::to_string(i) + ">old</n" + std::to_string(i) + ">";
    WriteFile(file, document + "</cfg>");

    std::vector<std::thread> writers;
    std::vector<int> statuses(kWriters, -1);
    std::vector<std::string> errors(kWriters);
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
            const CommandResult result = Tool({"xpath", "set", file.path(), "/cfg/n" + std::to_string(i), "new"});
            statuses[i] = result.m_iStatus;
            errors[i] = result.m_sErr;
        });
    for (std::thread& writer : writers)
        writer.join();
    std::string said;
    for (const std::string& error : errors)
        said += error;
    EXPECT_EQ(statuses, std::vector<int>(kWriters, 0)) << said;
    EXPECT_EQ(Tool({"xpath", "count", file.path(), "/cfg/*[.='new']"}).m_sOut, std::to_string(kWriters) + "\n");
    EXPECT_EQ(ReadFile(file.path()).find("old"), std::string::npos);
}

// The output is replaced whole or left as it was; a link is written through.
TEST(Tool, ConvertOutputIsReplacedWholeOrNotAtAll)
{
    Poco::TemporaryFile folder;
    folder.createDirectories();
    const std::string in = Poco::Path(folder.path(), "in.txt").toString();
    const std::string out = Poco::Path(folder.path(), "out.txt").toString();
    std::ofstream(in, std::ios::binary) << std::string(8192, 'a') << "caf\xE9";
    std::ofstream(out, std::ios::binary) << "previous output";
    const std::string converted = std::string(8192, 'a') + "caf\xC3\xA9";
    const auto entries = [&] {
        std::vector<std::string> names;
        Poco::File(folder.path()).list(names);
        return names.size();
    };
#if !defined(_WIN32)
    // A disk that fills up: files of at most one block of 1 KiB (or 512
    // bytes, as the shell counts).
    const CommandResult full = RunCommand(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" convert \"$1\" --output \"$2\"", VELCORE_TOOL, in, out});
    ExpectOneErrorLine(full);
    EXPECT_EQ(ReadFile(out), "previous output");

    ASSERT_EQ(symlink("out.txt", (folder.path() + "/link.txt").c_str()), 0);
    const CommandResult done = Tool({"convert", in, "--output", folder.path() + "/link.txt"});
    EXPECT_EQ(done.m_iStatus, 0) << done.m_sErr;
    EXPECT_EQ(ReadFile(out), converted);
    EXPECT_EQ(entries(), 3u) << "no temporary left";
#else
    // Windows (no file-size limit to fill a disk with, and symbolic links
    // need a privilege): a target that another program holds open without
    // sharing cannot be replaced, and stays whole; a read-only one, which
    // the user may not write, is not written either; once writable it is
    // replaced whole.
    HANDLE holder = CreateFileA(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const CommandResult held = Tool({"convert", in, "--output", out});
    CloseHandle(holder);
    ExpectOneErrorLine(held);
    EXPECT_EQ(ReadFile(out), "previous output");
    EXPECT_EQ(entries(), 2u) << "no temporary left";

    ASSERT_TRUE(SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_READONLY));
    const CommandResult refused = Tool({"convert", in, "--output", out});
    ExpectOneErrorLine(refused);
    EXPECT_EQ(ReadFile(out), "previous output");
    EXPECT_NE(GetFileAttributesA(out.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(entries(), 2u) << "no temporary left";

    ASSERT_TRUE(SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_NORMAL));
    const CommandResult done = Tool({"convert", in, "--output", out});
    EXPECT_EQ(done.m_iStatus, 0) << done.m_sErr;
    EXPECT_EQ(ReadFile(out), converted);
    EXPECT_EQ(entries(), 2u) << "no temporary left";
#endif
}

TEST(Tool, ConvertWritesUtf8)
{
    const char* const kGuessed =
        "FILE read as windows-1252, the encoding guessed; --from chooses another: ascii windows-1250 windows-1251";
    struct S_Case
    {
        std::string m_sBytes;
        std::vector<std::string> m_vOptions;
        std::string m_sOut;
        int m_iStatus;
        const char* m_pErr; // a part of standard error, or null for none
    } const cases[] = {
        // Without --from, text beyond ASCII is guessed, and standard error
        // names the guess: Windows-1250 and Windows-1251 text reads as
        // Windows-1252 too.
        {"caf\xE9 na\xEFve", {}, "caf\xC3\xA9 na\xC3\xAFve", 0, kGuessed},
        {"\xE8\xE1", {}, "\xC3\xA8\xC3\xA1", 0, kGuessed},
        {"plain", {}, "plain", 0, nullptr},
        {"caf\xC3\xA9 \xE2\x82\xAC", {}, "caf\xC3\xA9 \xE2\x82\xAC", 0, "UTF-8 already: written unchanged"},
        // Undefined in Windows-1252: no control character.
        {"a\x81z", {}, "a?z", 1,
         "some bytes of FILE have no character in windows-1252, the encoding guessed; each is written as '?'; --from "
         "chooses another: ascii windows-1250 windows-1251"},
        {"\xE8", {"--from", "windows-1250"}, "\xC4\x8D", 0, nullptr},
        {"caf\xC3\xA9", {"--from", "CP1252"}, "caf\xC3\x83\xC2\xA9", 0, nullptr}, // forced, even on UTF-8
        {"\x98", {"--from", "windows-1251"}, "?", 1, "no character in windows-1251"},
        {"\xE9", {"--from", "ascii"}, "?", 1, "no character in ascii"},
        {"caf\xE9\r\nend\n", {}, "caf\xC3\xA9\r\nend\n", 0, kGuessed}, // line ends pass unchanged, on Windows too
    };
    for (const S_Case& c : cases)
    {
        Poco::TemporaryFile file;
        std::vector<std::string> args = {"convert", WriteFile(file, c.m_sBytes)};
        args.insert(args.end(), c.m_vOptions.begin(), c.m_vOptions.end());
        const CommandResult result = ToolBytes(args);
        EXPECT_EQ(result.m_sOut, c.m_sOut) << c.m_sBytes;
        EXPECT_EQ(result.m_iStatus, c.m_iStatus) << c.m_sBytes << result.m_sErr;
        std::string err = c.m_pErr ? c.m_pErr : "";
        const std::size_t name = err.find("FILE");
        if (name != std::string::npos)
            err.replace(name, 4, args[1]);
        if (c.m_pErr)
            EXPECT_NE(result.m_sErr.find(err), std::string::npos) << result.m_sErr;
        else
            EXPECT_EQ(result.m_sErr, "") << c.m_sBytes;
    }

    Poco::TemporaryFile binary;
    WriteFile(binary, std::string("a\0b", 3));
    ExpectOneErrorLine(Tool({"convert", binary.path()}));
    Poco::TemporaryFile text;
    const CommandResult unknown = Tool({"convert", WriteFile(text, "plain"), "--from", "koi8-r"});
    ExpectOneErrorLine(unknown);
    EXPECT_EQ(unknown.m_iStatus, 2);
}

TEST(Tool, ProcFindsAndLaunches)
{
#if defined(_WIN32)
    CommandResult result = Tool({"proc", "launch", "cmd /c exit 3", "--wait", "-1"});
#else
    CommandResult result = Tool({"proc", "launch", "/bin/sh -c \"exit 3\"", "--wait", "-1"});
#endif
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_NE(result.m_sOut.find(" exit=3"), std::string::npos) << result.m_sOut;

    // This test process, found by its executable name and its id.
    const std::string self = ThisProgram();
    ASSERT_FALSE(self.empty());
    const std::string testName = Poco::Path(self).getFileName();
    result = Tool({"proc", "find", testName, OwnId()});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sOut << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "running\n");
    result = Tool({"proc", "find", testName, "999999999"});
    EXPECT_EQ(result.m_iStatus, 1);
    EXPECT_EQ(result.m_sOut, "not running\n");

    // By name alone: every id, one a line, as pgrep gives them.
    result = Tool({"proc", "find", testName});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    std::istringstream ids(result.m_sOut);
    std::vector<std::string> lines{std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>()};
    EXPECT_NE(std::find(lines.begin(), lines.end(), OwnId()), lines.end()) << result.m_sOut;
    result = Tool({"proc", "find", "no-such-program-" + OwnId()});
    EXPECT_EQ(result.m_iStatus, 1);
    EXPECT_EQ(result.m_sOut, "not running\n");

#if !defined(_WIN32) // Windows' shell shows an "Error" box for a program it cannot start, and waits
    ExpectOneErrorLine(Tool({"proc", "launch", "/no/such/program"}));
#endif
}

// A program started through a symbolic link (or a chain of them) is found
// by the link's name, with or without its id, and by its executable's.
TEST(Tool, ProcFindsAProgramStartedThroughALinkByTheLinkName)
{
    VELCORE_POSIX_ONLY("Windows names a process after its image alone");
    velcore_test::TempDir dir;
    const std::string link = dir.File("linked-" + OwnId());
    const std::string chained = dir.File("chained-" + OwnId());
    Poco::File(velcore_test::ChildProgram()).linkTo(link);
    Poco::File(link).linkTo(chained);
    for (const std::string& path : {link, chained})
    {
        velcore_test::ForeignProcess running({path, "sleep", "-1"});
        ASSERT_TRUE(running.Started()) << path;
        const std::string pid = std::to_string(running.Pid());
        for (const std::string& name : {Poco::Path(path).getFileName(), std::string("vel_child")})
        {
            CommandResult result = Tool({"proc", "find", name, pid});
            EXPECT_EQ(result.m_sOut, "running\n") << name << result.m_sErr;
            result = Tool({"proc", "find", name});
            EXPECT_NE(("\n" + result.m_sOut).find("\n" + pid + "\n"), std::string::npos) << name << ": " << result.m_sOut;
        }
    }
}

// The lines of proc list by process id: what follows the id. (Under Wine a
// process that is being started may have no name yet.)
std::map<std::string, std::string> ListedProcesses(const std::string& out)
{
    std::map<std::string, std::string> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t space = line.find(' ');
        EXPECT_TRUE(space != std::string::npos && space > 0 && line.find_first_not_of("0123456789") == space)
            << "not an id and a name: '" << line << "'";
        if (space != std::string::npos)
            listed[line.substr(0, space)] = line.substr(space + 1);
    }
    return listed;
}

// Every process, with the names IsProcessRunning finds it by: its
// executable's, and the one it was started by where that is another.
TEST(Tool, ProcListShowsTheNamesTheLibraryFindsProcessesBy)
{
    const std::string testName = Poco::Path(ThisProgram()).getFileName();
#if defined(_WIN32)
    const CommandResult result = Tool({"proc", "list"});
    ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(ListedProcesses(result.m_sOut)[OwnId()], testName) << result.m_sOut;
#else
    velcore_test::TempDir dir;
    const std::string link = dir.File("linked-" + OwnId());
    Poco::File(velcore_test::ChildProgram()).linkTo(link);
    velcore_test::ForeignProcess linked({link, "sleep", "-1"});
    // A name that would break the line is escaped.
    velcore_test::ForeignProcess twoLines({"two\nlines\t", "sleep", "-1"}, velcore_test::ChildProgram());
    ASSERT_TRUE(linked.Started() && twoLines.Started());

    // The shell's id is the tool's, which is left out as proc find leaves it.
    const CommandResult result =
        RunCommand("/bin/sh", {"-c", "echo $$; exec \"$0\" proc list", VELCORE_TOOL});
    ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sErr, "");
    const std::string toolId = result.m_sOut.substr(0, result.m_sOut.find('\n'));
    std::map<std::string, std::string> listed = ListedProcesses(result.m_sOut.substr(toolId.size() + 1));
    EXPECT_EQ(listed[OwnId()], testName);
    EXPECT_EQ(listed[std::to_string(linked.Pid())], "vel_child (linked-" + OwnId() + ")");
    EXPECT_EQ(listed[std::to_string(twoLines.Pid())], "vel_child (two\\nlines\\t)");
    EXPECT_EQ(listed.count(toolId), 0u) << result.m_sOut;
    // No kernel thread, as the process manager sees none.
    if (velcore_test::ReadFile("/proc/2/comm") == "kthreadd\n")
    {
        EXPECT_EQ(listed.count("2"), 0u) << result.m_sOut;
    }
    // What the library matches, and so proc find too.
    EXPECT_EQ(Tool({"proc", "find", "two\nlines\t", std::to_string(twoLines.Pid())}).m_sOut, "running\n");
#endif
}

// The tool's exit status and first line of output, for a command that
// leaves a program running: the program keeps the tool's standard streams,
// so their pipes stay open until it ends, and only the line is read.
CommandResult ToolLeavingAProgramRunning(const std::vector<std::string>& args)
{
    Poco::Pipe out, err;
    Poco::ProcessHandle handle = Poco::Process::launch(VELCORE_TOOL, args, nullptr, &out, &err);
    Poco::PipeInputStream stream(out);
    CommandResult result;
    if (std::getline(stream, result.m_sOut))
    {
        if (!result.m_sOut.empty() && result.m_sOut.back() == '\r') // a text stream on Windows
            result.m_sOut.pop_back();
        result.m_sOut += "\n";
    }
    result.m_iStatus = handle.wait();
    return result;
}

// The process id of a program launched, the exit code only where the tool
// waited for it, and the system's reason when it cannot be started.
TEST(Tool, ProcLaunchPrintsWhatItKnows)
{
    const std::string child = "\"" + velcore_test::ChildProgram() + "\"";
    CommandResult result = ToolLeavingAProgramRunning({"proc", "launch", child + " sleep 30000"});
    ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
    ASSERT_EQ(result.m_sOut.rfind("pid=", 0), 0u) << result.m_sOut;
    const std::string pid = result.m_sOut.substr(4, result.m_sOut.size() - 5);
    EXPECT_EQ(result.m_sOut, "pid=" + pid + "\n");
    EXPECT_EQ(Tool({"proc", "find", "vel_child" + std::string(velcore_test::EXECUTABLE_SUFFIX), pid}).m_sOut,
              "running\n");
    velcore_test::Terminate(static_cast<DWORD>(std::stoul(pid)));

    // A wait that ran out: still running, 259.
    result = ToolLeavingAProgramRunning({"proc", "launch", child + " sleep 30000", "--wait", "50"});
    ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
    const std::size_t exit = result.m_sOut.find(" exit=259\n");
    ASSERT_NE(exit, std::string::npos) << result.m_sOut;
    velcore_test::Terminate(static_cast<DWORD>(std::stoul(result.m_sOut.substr(4, exit - 4))));

    VELCORE_POSIX_ONLY("Windows' shell shows an \"Error\" box for a program it cannot start, and waits");
    velcore_test::TempDir dir;
    const struct
    {
        std::vector<std::string> m_vArgs;
        std::string m_sErr;
    } failures[] = {
        {{"proc", "launch", "no-such-program-" + OwnId()},
         "velcore: cannot launch 'no-such-program-" + OwnId() + "': The system cannot find the file specified\n"},
        {{"proc", "launch", child + " exit 0", "--workdir", dir.File("none")},
         "velcore: cannot launch '" + child + " exit 0': The directory name is invalid (through the shell: The "
         "system cannot find the path specified)\n"},
    };
    for (const auto& failure : failures)
    {
        result = Tool(failure.m_vArgs);
        EXPECT_EQ(result.m_sErr, failure.m_sErr);
        EXPECT_EQ(result.m_iStatus, 1);
        EXPECT_EQ(result.m_sOut, "");
    }
}

TEST(Tool, ProcTakesNamesAndCommandLinesInUtf8)
{
    velcore_test::TempDir dir;
    const std::string name = "caf\xC3\xA9" + std::string(velcore_test::EXECUTABLE_SUFFIX);
    const std::string cafe = dir.Path() + Poco::Path::separator() + name;
    Poco::File(velcore_test::ChildProgram()).copyTo(cafe);
    velcore_test::ForeignProcess running({cafe, "sleep", "-1"});
    ASSERT_TRUE(running.Started());
    CommandResult result = Tool({"proc", "find", name, std::to_string(running.Pid())});
    EXPECT_EQ(result.m_sOut, "running\n") << result.m_sErr;
    EXPECT_EQ(result.m_iStatus, 0);
    result = Tool({"proc", "find", "CAF\xC3\xA9" + std::string(velcore_test::EXECUTABLE_SUFFIX)});
    EXPECT_NE(result.m_sOut.find(std::to_string(running.Pid()) + "\n"), std::string::npos) << result.m_sOut;

    const std::string folder = dir.Path() + Poco::Path::separator() + "\xC3\xA9";
    Poco::File(folder).createDirectory();
    const std::string out = dir.Path() + Poco::Path::separator() + "args";
    result = Tool({"proc", "launch", "\"" + cafe + "\" args " + out + " \"\xC3\xA9 \xE2\x82\xAC\"", "--wait", "-1",
                   "--workdir", folder});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    // vel_child writes its working folder in UTF-8 on both systems.
    EXPECT_EQ(velcore_test::SplitFields(velcore_test::ReadFile(out)),
              (std::vector<std::string>{folder, velcore_test::AsSystemText("\xC3\xA9 \xE2\x82\xAC")}));
}

class ToolWindows : public velcore_test::XServerTest
{
};

TEST_F(ToolWindows, ListPrintsTitlesInTheTerminalsText)
{
    velcore_test::ForeignProcess client({velcore_test::WindowsProgram(), "Pr\xC3\xBC" "fung \xE2\x82\xAC"});
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(velcore_test::WaitForWindows(client.Pid(), 1));
    const CommandResult result = Tool({"windows", "list"});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_NE(result.m_sOut.find(" " + std::to_string(client.Pid()) + " visible " +
                                 velcore_test::AsSystemText("Pr\xC3\xBC" "fung \xE2\x82\xAC") + "\n"),
              std::string::npos)
        << result.m_sOut;
}

TEST(Tool, WindowsNeedsADisplay)
{
    VELCORE_POSIX_ONLY("Windows always has a desktop to list");
#if !defined(_WIN32)
    ExpectOneErrorLine(Tool({"windows", "list"}, "", {{"DISPLAY", ""}}));
    // A display no server answers: a failure, not an empty list.
    int number = 7300 + static_cast<int>(getpid() % 500);
    while (Poco::File("/tmp/.X11-unix/X" + std::to_string(number)).exists())
        ++number;
    const std::string display = ":" + std::to_string(number);
    const CommandResult result = Tool({"windows", "list"}, "", {{"DISPLAY", display}});
    ExpectOneErrorLine(result);
    EXPECT_EQ(result.m_iStatus, 1);
    EXPECT_EQ(result.m_sErr, "velcore: cannot open display " + display + "\n");
    EXPECT_EQ(result.m_sOut, "");
#endif
}

// A title with line ends and control characters stays on its window's line.
TEST_F(ToolWindows, EachWindowIsOneLine)
{
    velcore_test::ForeignProcess client({velcore_test::WindowsProgram(), "one\ntwo\tthree\\four\x01"});
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(velcore_test::WaitForWindows(client.Pid(), 1));
    const CommandResult result = Tool({"windows", "list"});
    ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
    const std::string line = " " + std::to_string(client.Pid()) + " visible one\\ntwo\\tthree\\\\four\\x01\n";
    EXPECT_NE(result.m_sOut.find(line), std::string::npos) << result.m_sOut;
}

#if !defined(_WIN32)
// A folder of the test's own under the system's temporary folder, that
// other users may enter; removed with its content.
class SharedFolder
{
public:
    SharedFolder()
    {
        m_folder.createDirectories();
        chmod(m_folder.path().c_str(), 0755);
    }
    std::string File(const std::string& name) const { return m_folder.path() + "/" + name; }

private:
    Poco::TemporaryFile m_folder;
};

// A tmpfs of 16 KiB mounted on a folder while it lives, to fill up.
class SmallDisk
{
public:
    explicit SmallDisk(const std::string& at) : m_sAt(at)
    {
        mkdir(at.c_str(), 0755);
        m_bMounted = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16k") == 0;
    }
    ~SmallDisk()
    {
        if (m_bMounted)
            umount(m_sAt.c_str());
    }
    bool IsMounted() const { return m_bMounted; }

private:
    std::string m_sAt;
    bool m_bMounted = false;
};
#endif

// Every write failure names its reason: a folder the user may not write, a
// full disk, a link loop, a FIFO, a link that is not to be followed.
TEST(Tool, WriteFailuresSayWhy)
{
    VELCORE_POSIX_ONLY("the cases are made of permission bits, file-size limits, FIFOs and symbolic links");
#if !defined(_WIN32)
    using velcore_test::kUserA;
    SharedFolder folder;
    const std::string config = folder.File("cfg.xml");
    const std::string document = "<a><b>x</b><pad>" + std::string(4096, 'p') + "</pad></a>";
    WriteFile(config, document);
    const std::string in = folder.File("in.txt");
    WriteFile(in, std::string(4096, 'a') + "caf\xE9");
    ASSERT_EQ(mkdir(folder.File("ro").c_str(), 0555), 0);
    ASSERT_EQ(symlink("loop", folder.File("loop").c_str()), 0);
    ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0644), 0);
    // Another user's link in a sticky folder that all may write, to a file
    // of this user's that only it may read.
    const std::string secret = folder.File("secret.txt");
    WriteFile(secret, "secret");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.File("sticky").c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.File("sticky").c_str(), 01777), 0);
    ASSERT_EQ(symlink(secret.c_str(), folder.File("sticky/out.txt").c_str()), 0);
    const bool otherUsers = velcore_test::CanBecomeOtherUsers() &&
                            lchown(folder.File("sticky/out.txt").c_str(), kUserA, kUserA) == 0;
    // A disk with no room left but for the file there.
    SmallDisk disk(folder.File("disk"));
    const std::string onDisk = folder.File("disk/cfg.xml");
    if (disk.IsMounted())
    {
        WriteFile(onDisk, document);
        WriteFile(folder.File("disk/filler"), std::string(64 * 1024, 'f'));
    }

    const std::string tool = VELCORE_TOOL;
    const std::string asUserA = "/usr/bin/setpriv --reuid=" + std::to_string(kUserA) +
                                " --regid=" + std::to_string(velcore_test::kSharedGroup) + " --clear-groups ";
    const std::string small = "trap '' XFSZ; ulimit -f 2; ";
    const struct
    {
        const char* name;
        bool needsOtherUsers;
        std::string command; // for /bin/sh, "$0" the tool
        std::string reason;
    } cases[] = {
        {"convert into a folder the user may not write", true,
         asUserA + "\"$0\" convert " + in + " --output " + folder.File("ro/new.txt"),
         "cannot write " + folder.File("ro/new.txt") + ": Permission denied"},
        {"dump into a folder the user may not write", true,
         asUserA + "\"$0\" xpath dump " + config + " " + folder.File("ro/new.xml"),
         "cannot write " + folder.File("ro/new.xml") + ": Permission denied"},
        {"convert beyond the file-size limit", false,
         small + "exec \"$0\" convert " + in + " --output " + folder.File("out.txt"), ": File too large"},
        {"set beyond the file-size limit", false, small + "exec \"$0\" xpath set " + config + " /a/b y",
         ": File too large"},
        {"convert into a link loop", false, "exec \"$0\" convert " + in + " --output " + folder.File("loop"),
         "cannot write " + folder.File("loop") + ": Too many levels of symbolic links"},
        {"dump into a link loop", false, "exec \"$0\" xpath dump " + config + " " + folder.File("loop"),
         "cannot write " + folder.File("loop") + ": Too many levels of symbolic links"},
        {"dump into a FIFO", false, "exec \"$0\" xpath dump " + config + " " + folder.File("fifo"),
         "cannot write " + folder.File("fifo") + ": not a regular file"},
        // Before, set opened the FIFO and waited for a writer for ever.
        {"set of a FIFO", false, "exec timeout 60 \"$0\" xpath set " + folder.File("fifo") + " /a/b y",
         "cannot lock configuration " + folder.File("fifo") + ": not a regular file"},
        {"convert through another user's link in a sticky folder", true,
         "exec \"$0\" convert " + in + " --output " + folder.File("sticky/out.txt"), "not followed"},
        {"dump through another user's link in a sticky folder", true,
         "exec \"$0\" xpath dump " + config + " " + folder.File("sticky/out.txt"), "not followed"},
        {"set on a full disk", false,
         disk.IsMounted() ? "exec \"$0\" xpath set " + onDisk + " /a/b y" : std::string(),
         "cannot write " + onDisk + ": No space left on device"},
    };
    for (const auto& c : cases)
    {
        if (c.command.empty() || (c.needsOtherUsers && !otherUsers))
        {
            std::cout << c.name << ": skipped, " << (c.command.empty() ? "no tmpfs can be mounted" : "not root")
                      << "\n";
            continue;
        }
        const CommandResult result = RunCommand("/bin/sh", {"-c", c.command, tool});
        ExpectOneErrorLine(result);
        EXPECT_EQ(result.m_iStatus, 1) << c.name << ": " << result.m_sErr;
        EXPECT_NE(result.m_sErr.find(c.reason), std::string::npos) << c.name << ": " << result.m_sErr;
    }
    EXPECT_EQ(ReadFile(config), document);
    EXPECT_EQ(ReadFile(secret), "secret");
    if (disk.IsMounted())
    {
        EXPECT_EQ(ReadFile(onDisk), document);
    }
    std::vector<std::string> names;
    Poco::File(folder.File("ro")).list(names);
    EXPECT_TRUE(names.empty());
#endif
}

// A folder swapped for a link to another folder after set read the file:
// the write reaches the file that was read and locked, or nothing; the
// other folder's file stays as it was.
TEST(Tool, XPathSetWritesOnlyTheFileItReadAndLocked)
{
    VELCORE_POSIX_ONLY("the folder is swapped for a symbolic link, watched with inotify");
#if !defined(_WIN32)
    SharedFolder folder;
    ASSERT_EQ(mkdir(folder.File("home").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.File("etc").c_str(), 0755), 0);
    std::string big = "<cfg><v>old</v>";
    for (int i = 0; i < 400000; ++i)
        big += "<n>x</n>";
    WriteFile(folder.File("home/config.xml"), big + "</cfg>");
    const std::string others = "<cfg><v>root's</v></cfg>";
    WriteFile(folder.File("etc/config.xml"), others);

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.File("home/config.xml").c_str(), IN_ACCESS), 0);
    Poco::Pipe out, err;
    Poco::ProcessHandle handle = Poco::Process::launch(
        VELCORE_TOOL, {"xpath", "set", folder.File("home/config.xml"), "/cfg/v", "hers"}, nullptr, &out, &err);
    pollfd event = {watch, POLLIN, 0};
    ASSERT_EQ(poll(&event, 1, 20000), 1) << "the file was never read";
    ASSERT_EQ(rename(folder.File("home").c_str(), folder.File("moved").c_str()), 0);
    ASSERT_EQ(symlink(folder.File("etc").c_str(), folder.File("home").c_str()), 0);
    Poco::PipeInputStream errors(err);
    const std::string message((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    const int status = handle.wait();
    close(watch);

    EXPECT_EQ(ReadFile(folder.File("etc/config.xml")), others);
    if (status == 0)
    {
        EXPECT_NE(ReadFile(folder.File("moved/config.xml")).find("<v>hers</v>"), std::string::npos);
    }
    else
    {
        EXPECT_NE(message.find("the name no longer leads to the file that was read and locked"), std::string::npos)
            << message;
    }
#endif
}

// A killed writer's temporary goes when the file is next loaded or locked,
// not only with the next write that succeeds.
TEST(Tool, TemporariesOfKilledWritersGoWhenTheFileIsLoadedOrLocked)
{
    Poco::TemporaryFile folder;
    folder.createDirectories();
    const std::string file = folder.path() + "/cfg.xml";
    WriteFile(file, "<a><b>x</b></a>");
#if defined(_WIN32)
    // Process ids are multiples of 4: 4003 never names a process.
    const std::string dead = "4003";
#else
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
#endif
    const std::string temporary = file + ".velcore." + dead + ".1.tmp";
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"a read", {"xpath", "get", file, "/a/b"}, 0},
        {"a set that changes nothing", {"xpath", "set", file, "/a/none", "v"}, 1},
    };
    for (const auto& c : cases)
    {
        WriteFile(temporary, "<a><b>");
        EXPECT_EQ(Tool(c.args).m_iStatus, c.status) << c.name;
        EXPECT_FALSE(Poco::File(temporary).exists()) << c.name;
    }
    EXPECT_EQ(ReadFile(file), "<a><b>x</b></a>");
}

} // namespace
