// The command-line tool, run as a process for each command.
#include "support/CommandRunner.h"

#include <velcore/Version.h>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <Poco/Process.h>

#include "support/PosixOnly.h"

#include <fstream>
#include <sstream>
#include <iterator>
#include <thread>
#include <vector>
#if defined(_WIN32)
#include <win32/win32.h>
#else
#include <unistd.h>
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

// The tool's text output, its lines ended by "\n": on Windows standard
// output and error are text streams, which end each line with "\r\n".
CommandResult Tool(const std::vector<std::string>& args, const std::string& input = std::string(),
                   const std::map<std::string, std::string>& env = {})
{
    CommandResult result = ToolBytes(args, input, env);
#if defined(_WIN32)
    for (std::string* text : {&result.m_sOut, &result.m_sErr})
        for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;)
            text->erase(at, 1);
#endif
    return result;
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

// One line on standard error, beginning with the tool's name.
void ExpectOneErrorLine(const CommandResult& result)
{
    EXPECT_NE(result.m_iStatus, 0);
    ASSERT_FALSE(result.m_sErr.empty());
    EXPECT_EQ(result.m_sErr.rfind("velcore: ", 0), 0u) << result.m_sErr;
    EXPECT_EQ(result.m_sErr.find('\n'), result.m_sErr.size() - 1) << result.m_sErr;
}

std::string WriteFile(const Poco::TemporaryFile& file, const std::string& bytes)
{
    std::ofstream out(file.path(), std::ios::binary);
    out << bytes;
    return file.path();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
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
// The manual page renders without a warning and holds every help text of
// the tool, each line in its order.
TEST(Tool, ManualPageHoldsEveryHelpText)
{
    VELCORE_POSIX_ONLY("groff is a Linux program; the Linux build checks the same page");
    const CommandResult check = RunCommand("groff", {"-ww", "-z", "-man", VELCORE_MAN_PAGE});
    EXPECT_EQ(check.m_iStatus, 0);
    EXPECT_EQ(check.m_sErr, "");
    const CommandResult page = RunCommand("groff", {"-man", "-Tutf8", "-P-cbou", "-rLL=200n", VELCORE_MAN_PAGE});
    ASSERT_EQ(page.m_iStatus, 0) << page.m_sErr;

    std::vector<std::vector<std::string>> helps{{"--help"}};
    for (const char* command : {"xpath", "crypt", "cipher", "convert", "proc", "windows"})
        helps.push_back({command, "--help"});
    std::size_t position = 0;
    for (const auto& args : helps)
    {
        std::istringstream help(Tool(args).m_sOut);
        std::string line;
        while (std::getline(help, line))
        {
            line.erase(0, line.find_first_not_of(' '));
            if (line.empty())
                continue;
            const std::size_t found = page.m_sOut.find(line, position);
            ASSERT_NE(found, std::string::npos) << "velcore " << args[0] << ": '" << line << "' is not in the page";
            position = found + line.size();
        }
    }
}
#endif

TEST(Tool, UsageErrorsAreOneLine)
{
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"nonsense"}, {"xpath"}, {"crypt", "encrypt"}, {"--bogus-option"}, {"proc", "find", "x", "abc"}})
    {
        const CommandResult result = Tool(args);
        ExpectOneErrorLine(result);
        EXPECT_EQ(result.m_iStatus, 2) << result.m_sErr;
    }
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
    VELCORE_POSIX_ONLY("a Windows program's narrow arguments arrive in the ANSI code page, not as the UTF-8 sent");
    // Control characters, a byte outside UTF-8 and a backslash among
    // printable text, an accented letter among them.
    const std::string text = "a\tb\x1b[2J\xff\\ caf\xc3\xa9";
    const CommandResult sealed = Tool({"crypt", "encrypt", text});
    ASSERT_EQ(sealed.m_iStatus, 0) << sealed.m_sErr;
    const CommandResult opened = Tool({"crypt", "decrypt", sealed.m_sOut.substr(0, sealed.m_sOut.size() - 1)});
    ASSERT_EQ(opened.m_iStatus, 0) << opened.m_sErr;
    EXPECT_EQ(opened.m_sOut, "a\\x09b\\x1b[2J\\xff\\\\ caf\xc3\xa9\n");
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
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
            statuses[i] = Tool({"xpath", "set", file.path(), "/cfg/n" + std::to_string(i), "new"}).m_iStatus;
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(statuses, std::vector<int>(kWriters, 0));
    EXPECT_EQ(Tool({"xpath", "count", file.path(), "/cfg/*[.='new']"}).m_sOut, std::to_string(kWriters) + "\n");
    EXPECT_EQ(ReadFile(file.path()).find("old"), std::string::npos);
}

// The output is replaced whole or left as it was; a link is written through.
TEST(Tool, ConvertOutputIsReplacedWholeOrNotAtAll)
{
    VELCORE_POSIX_ONLY("the full disk is made with the shell's file-size limit, and symbolic links need a "
                       "privilege on Windows");
#if !defined(_WIN32)
    Poco::TemporaryFile folder;
    folder.createDirectories();
    const std::string in = folder.path() + "/in.txt";
    const std::string out = folder.path() + "/out.txt";
    std::ofstream(in, std::ios::binary) << std::string(8192, 'a') << "caf\xE9";
    std::ofstream(out, std::ios::binary) << "previous output";

    // A disk that fills up: files of at most one block of 1 KiB (or 512
    // bytes, as the shell counts).
    const CommandResult full = RunCommand(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" convert \"$1\" --output \"$2\"", VELCORE_TOOL, in, out});
    ExpectOneErrorLine(full);
    EXPECT_EQ(ReadFile(out), "previous output");

    ASSERT_EQ(symlink("out.txt", (folder.path() + "/link.txt").c_str()), 0);
    const CommandResult done = Tool({"convert", in, "--output", folder.path() + "/link.txt"});
    EXPECT_EQ(done.m_iStatus, 0) << done.m_sErr;
    EXPECT_EQ(ReadFile(out), std::string(8192, 'a') + "caf\xC3\xA9");
    std::vector<std::string> names;
    Poco::File(folder.path()).list(names);
    EXPECT_EQ(names.size(), 3u) << "no temporary left";
#endif
}

TEST(Tool, ConvertWritesUtf8)
{
    Poco::TemporaryFile file;
    // Line ends pass unchanged, on Windows too.
    WriteFile(file, "caf\xE9 na\xEFve\r\nend\n");
    CommandResult result = ToolBytes({"convert", file.path()});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "caf\xC3\xA9 na\xC3\xAFve\r\nend\n");

    Poco::TemporaryFile binary;
    WriteFile(binary, std::string("a\0b", 3));
    ExpectOneErrorLine(Tool({"convert", binary.path()}));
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
    result = Tool({"proc", "find", testName, std::to_string(Poco::Process::id())});
    EXPECT_EQ(result.m_iStatus, 0) << result.m_sOut << result.m_sErr;
    EXPECT_EQ(result.m_sOut, "running\n");
    result = Tool({"proc", "find", testName, "999999999"});
    EXPECT_EQ(result.m_iStatus, 1);
    EXPECT_EQ(result.m_sOut, "not running\n");

#if !defined(_WIN32) // Windows' shell shows an "Error" box for a program it cannot start, and waits
    ExpectOneErrorLine(Tool({"proc", "launch", "/no/such/program"}));
#endif
}

TEST(Tool, WindowsNeedsADisplay)
{
    VELCORE_POSIX_ONLY("Windows always has a desktop to list");
    ExpectOneErrorLine(Tool({"windows", "list"}, "", {{"DISPLAY", ""}}));
}

} // namespace
