// The command-line tool, run as a process for each command.
#include "process/ProcessTestSupport.h"
#include "support/CommandRunner.h"

#include <velcore/Version.h>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "support/PosixOnly.h"

#include <gtest/gtest.h>

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>
#if defined(_WIN32)
#include <win32/win32.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <spawn.h>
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
        std::vector<std::string> args{"xpath"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = Tool(args);
        ExpectOneErrorLine(result);
        EXPECT_EQ(result.m_iStatus, 1) << c.reason;
        EXPECT_NE(result.m_sErr.find(c.reason), std::string::npos) << result.m_sErr;
        EXPECT_EQ(result.m_sOut, "") << c.reason;
    }
    EXPECT_EQ(ReadFile(good.path()), before) << "no failed set changes the file";
    EXPECT_EQ(Tool({"xpath", "count", good.path(), "/a/none"}).m_sOut, "0\n");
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
    const CommandResult dump = Tool({"xpath", "dump", file.path(), "-"});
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
    // sharing cannot be replaced, and stays whole; a read-only one is
    // replaced whole and stays read-only.
    HANDLE holder = CreateFileA(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const CommandResult held = Tool({"convert", in, "--output", out});
    CloseHandle(holder);
    ExpectOneErrorLine(held);
    EXPECT_EQ(ReadFile(out), "previous output");
    EXPECT_EQ(entries(), 2u) << "no temporary left";

    ASSERT_TRUE(SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_READONLY));
    const CommandResult done = Tool({"convert", in, "--output", out});
    EXPECT_EQ(done.m_iStatus, 0) << done.m_sErr;
    EXPECT_EQ(ReadFile(out), converted);
    EXPECT_NE(GetFileAttributesA(out.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(entries(), 2u) << "no temporary left";
    SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST(Tool, ConvertWritesUtf8)
{
    struct S_Case
    {
        std::string m_sBytes;
        std::vector<std::string> m_vOptions;
        std::string m_sOut;
        int m_iStatus;
        const char* m_pErr; // a part of standard error, or null for none
    } const cases[] = {
        {"caf\xE9 na\xEFve", {}, "caf\xC3\xA9 na\xC3\xAFve", 0, nullptr},
        {"caf\xC3\xA9 \xE2\x82\xAC", {}, "caf\xC3\xA9 \xE2\x82\xAC", 0, "UTF-8 already: written unchanged"},
        {"a\x81z", {}, "a?z", 1, "no character"}, // undefined in Windows-1252: no control character
        {"\xE8", {"--from", "windows-1250"}, "\xC4\x8D", 0, nullptr},
        {"caf\xC3\xA9", {"--from", "CP1252"}, "caf\xC3\x83\xC2\xA9", 0, nullptr}, // forced, even on UTF-8
        {"\x98", {"--from", "windows-1251"}, "?", 1, "no character in windows-1251"},
        {"\xE9", {"--from", "ascii"}, "?", 1, "no character in ascii"},
        {"caf\xE9\r\nend\n", {}, "caf\xC3\xA9\r\nend\n", 0, nullptr}, // line ends pass unchanged, on Windows too
    };
    for (const S_Case& c : cases)
    {
        Poco::TemporaryFile file;
        std::vector<std::string> args = {"convert", WriteFile(file, c.m_sBytes)};
        args.insert(args.end(), c.m_vOptions.begin(), c.m_vOptions.end());
        const CommandResult result = ToolBytes(args);
        EXPECT_EQ(result.m_sOut, c.m_sOut) << c.m_sBytes;
        EXPECT_EQ(result.m_iStatus, c.m_iStatus) << c.m_sBytes << result.m_sErr;
        if (c.m_pErr)
            EXPECT_NE(result.m_sErr.find(c.m_pErr), std::string::npos) << result.m_sErr;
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

} // namespace
