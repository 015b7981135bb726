// SPDX-License-Identifier: BSL-1.0
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"
#include "support/PosixOnly.h"

#include <velcore/C_FileConfig.h>
#include <velcore/C_FileConfigXML.h>

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <win32/win32.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using config_test::Fixture;
using config_test::ReadFile;
using config_test::TempDir;
using config_test::WriteFile;

#if !defined(_WIN32)
// Runs dump in a child process that cannot write what the file system
// forbids (root, who could, gives up its rights there first), and returns
// what dump returned.
bool DumpWithoutPrivileges(const std::function<bool()>& dump)
{
    const pid_t child = fork();
    if (child == 0)
    {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        _exit(dump() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "could not drop privileges";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

struct Writer
{
    const char* name;
    std::function<bool()> load;
    std::function<bool(const std::string&)> dump;
};

std::vector<Writer> Writers()
{
    return {
        {"C_FileConfig", [] { return C_FileConfig::GetInstance().load(Fixture("pair.xml")); },
         [](const std::string& path) { return C_FileConfig::GetInstance().Dump(path); }},
        {"C_FileConfigXML", [] { return C_FileConfigXML::GetInstance().load(ReadFile(Fixture("pair.xml"))); },
         [](const std::string& path) { return C_FileConfigXML::GetInstance().Dump(path); }},
    };
}

TEST(Dump, FailureReturnsFalseAndLeavesTheOriginalWhole)
{
    const std::string original = "<a><b>original</b></a>\n";
    for (const Writer& writer : Writers())
    {
        ASSERT_TRUE(writer.load()) << writer.name;

        TempDir locked;
        const std::string lockedFile = locked.File("config.xml");
        WriteFile(lockedFile, original);
#if defined(_WIN32)
        // A file that another handle holds open without sharing: Windows
        // refuses to replace it.
        HANDLE holder = CreateFileA(lockedFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(writer.dump(lockedFile)) << writer.name;
        CloseHandle(holder);
        // Wine's ReplaceFileW leaves a temporary of its own, "rf*.tmp", when
        // it fails (Windows' does not); the library's own must be gone.
        for (const std::string& name : locked.Entries())
            if (name.rfind("rf", 0) == 0 && name.size() > 6 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                Poco::File(locked.File(name)).remove();
#else
        // A file that cannot be written, in a folder that could: writing the
        // file would fail, so the dump does.
        ASSERT_EQ(chmod(lockedFile.c_str(), 0444), 0);
        ASSERT_EQ(chmod(locked.Path().c_str(), 0777), 0);
        EXPECT_FALSE(DumpWithoutPrivileges([&] { return writer.dump(lockedFile); })) << writer.name;
#endif
        EXPECT_EQ(ReadFile(lockedFile), original) << writer.name;
        EXPECT_EQ(locked.Entries(), std::vector<std::string>{"config.xml"}) << writer.name;
#if !defined(_WIN32)
        // A file that can be written, in a folder that cannot: written in
        // place, as writing the file would be.
        ASSERT_EQ(chmod(lockedFile.c_str(), 0666), 0);
        ASSERT_EQ(chmod(locked.Path().c_str(), 0555), 0);
        EXPECT_TRUE(DumpWithoutPrivileges([&] { return writer.dump(lockedFile); })) << writer.name;
        EXPECT_NE(ReadFile(lockedFile).find("<b>x</b>"), std::string::npos) << writer.name;
        EXPECT_EQ(locked.Entries(), std::vector<std::string>{"config.xml"}) << writer.name;
        ASSERT_EQ(chmod(locked.Path().c_str(), 0755), 0);
#endif

        // A directory in the place of the file, and a missing directory.
        TempDir dir;
        ASSERT_TRUE(Poco::File(dir.File("taken")).createDirectory());
        auto channel = velcore_test::CapturingChannel::Install();
        EXPECT_FALSE(writer.dump(dir.File("taken"))) << writer.name;
        EXPECT_FALSE(writer.dump(dir.File("missing/config.xml"))) << writer.name;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"}) << writer.name;
        EXPECT_EQ(channel->Texts().size(), 2u) << writer.name;

        // And a success replaces the file.
        const std::string target = dir.File("config.xml");
        WriteFile(target, original);
        EXPECT_TRUE(writer.dump(target)) << writer.name;
        EXPECT_NE(ReadFile(target).find("<b>x</b>"), std::string::npos) << writer.name;
    }
}

// A writer killed during a dump leaves its temporary beside the file; the
// next load of that file removes it (a writer still running keeps its own).
TEST(Dump, LoadRemovesTheTemporariesOfKilledWriters)
{
    TempDir dir;
    const std::string file = dir.File("config.xml");
    WriteFile(file, "<a><b>x</b></a>");
#if defined(_WIN32)
    // Process ids are multiples of 4: 4003 never names a process.
    const std::string dead = "4003";
    const std::string running = std::to_string(GetCurrentProcessId());
#else
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string running = std::to_string(getppid());
#endif
    WriteFile(dir.File("config.xml.velcore." + dead + ".1.tmp"), "<a><b>");
    WriteFile(dir.File("config.xml.velcore." + running + ".1.tmp"), "<a><b>");
    ASSERT_TRUE(C_FileConfig::GetInstance().load(file));
    std::vector<std::string> entries = dir.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"config.xml", "config.xml.velcore." + running + ".1.tmp"}));
}

TEST(Dump, FailureIsLoggedWithThePathAndTheReason)
{
    TempDir dir;
    const std::string path = dir.File("missing/config.xml");
#if defined(_WIN32)
    // The system's own text for a missing folder, as the replace gives it.
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_PATH_NOT_FOUND, 0, text,
                   sizeof text, nullptr);
    std::string kMissing = text;
    while (!kMissing.empty() && (kMissing.back() == '\n' || kMissing.back() == '\r' || kMissing.back() == ' '))
        kMissing.pop_back();
#else
    const std::string kMissing = "No such file or directory";
#endif
    ASSERT_TRUE(C_FileConfig::GetInstance().load(Fixture("pair.xml")));
    ASSERT_TRUE(C_FileConfigXML::GetInstance().load("<a/>"));
    auto channel = velcore_test::CapturingChannel::Install();
    EXPECT_FALSE(C_FileConfig::GetInstance().Dump(path));
    EXPECT_FALSE(C_FileConfigXML::GetInstance().Dump(path));
    EXPECT_EQ(channel->TextsFrom(""), (std::vector<std::string>{
                                          "C_FileConfig: Dump error: Unable to write file '" + path +
                                              "': " + kMissing + "\n",
                                          "C_FileConfigXML::Dump: unable to write file \"" + path + "\": " +
                                              kMissing,
                                      }));
}

TEST(Dump, WritesThroughLinksAndLeavesWhatIsNotAFile)
{
    VELCORE_POSIX_ONLY("symbolic links need a privilege on Windows, and it has no FIFOs");
#if !defined(_WIN32)
    for (const Writer& writer : Writers())
    {
        ASSERT_TRUE(writer.load()) << writer.name;
        TempDir dir;
        const std::string real = dir.File("real.xml");
        WriteFile(real, "<a/>");
        ASSERT_EQ(symlink("real.xml", dir.File("link.xml").c_str()), 0);
        EXPECT_TRUE(writer.dump(dir.File("link.xml"))) << writer.name;
        struct stat info;
        ASSERT_EQ(lstat(dir.File("link.xml").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << writer.name << ": the link stays a link";
        EXPECT_NE(ReadFile(real).find("<b>x</b>"), std::string::npos) << writer.name;

        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
        auto channel = velcore_test::CapturingChannel::Install();
        EXPECT_FALSE(writer.dump(dir.File("fifo"))) << writer.name;
        ASSERT_EQ(lstat(dir.File("fifo").c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << writer.name;
        ASSERT_EQ(channel->Texts().size(), 1u) << writer.name;
        EXPECT_NE(channel->Texts()[0].find("is not a regular file"), std::string::npos) << channel->Texts()[0];
        EXPECT_EQ(dir.Entries().size(), 3u) << writer.name << ": no temporary left";
    }
#endif
}

// Comments, processing instructions and CDATA sections are written as they
// are: a value that would end them early is refused, so a dump never
// injects markup or writes a file that does not load.
TEST(Dump, SetDataRefusesRawContentThatWouldBreakTheFile)
{
    TempDir dir;
    const std::string path = dir.File("cfg.xml");
    const std::string original = "<cfg><!--note--><?tgt data?><v><![CDATA[c]]></v></cfg>";
    C_FileConfig& config = C_FileConfig::GetInstance();
    struct Case
    {
        const char* xpath;
        const char* value;
    };
    const Case refused[] = {
        {"/cfg/comment()", "a--b"},
        {"/cfg/comment()", "ends in -"},
        {"/cfg/processing-instruction()", "x?><admin>yes</admin><?y"},
        {"/cfg/v/text()", "a]]>b"},
    };
    for (const Case& c : refused)
    {
        WriteFile(path, original);
        ASSERT_TRUE(config.load(path));
        auto channel = velcore_test::CapturingChannel::Install();
        EXPECT_FALSE(config.SetData(c.xpath, c.value)) << c.value;
        EXPECT_EQ(channel->Texts(), std::vector<std::string>{"SetData: XPath error: value cannot be written in this node\n"});
        ASSERT_TRUE(config.Dump(path));
        ASSERT_TRUE(config.load(path)) << c.value;
        int admins = -1;
        EXPECT_TRUE(config.GetCount("//admin", admins));
        EXPECT_EQ(admins, 0) << c.value;
        std::vector<std::string> texts;
        EXPECT_TRUE(config.GetStringVectorData("/cfg/comment() | /cfg/processing-instruction() | /cfg/v", texts));
        EXPECT_EQ(texts, (std::vector<std::string>{"note", "data", "c"})) << c.value;
    }

    // What fits reads back as it was set.
    WriteFile(path, original);
    ASSERT_TRUE(config.load(path));
    EXPECT_TRUE(config.SetData("/cfg/comment()", "a-b -> c"));
    EXPECT_TRUE(config.SetData("/cfg/processing-instruction()", "x? >"));
    EXPECT_TRUE(config.SetData("/cfg/v/text()", "]] >"));
    ASSERT_TRUE(config.Dump(path));
    ASSERT_TRUE(config.load(path));
    std::vector<std::string> texts;
    EXPECT_TRUE(config.GetStringVectorData("/cfg/comment() | /cfg/processing-instruction() | /cfg/v", texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a-b -> c", "x? >", "]] >"}));
}

// A comment, a processing instruction or a CDATA section is written as it
// is, in the document's encoding, where a character reference is no
// reference: a character the encoding cannot hold is refused there, and the
// document stays as it was. Elements and attributes take it as a character
// reference, and what the encoding holds is kept as it is.
TEST(Dump, SetDataRefusesRawContentTheEncodingCannotHold)
{
    C_FileConfig& config = C_FileConfig::GetInstance();
    const char* const euro = "\xE2\x82\xAC";
    const char* const lineSeparator = "\xE2\x80\xA8";
    const char* const emoji = "\xF0\x9F\x98\x80";
    const char* const eAcute = "\xC3\xA9";
    const struct
    {
        const char* encoding;
        std::vector<const char*> refused;
        std::vector<const char*> kept;
    } encodings[] = {
        {"ISO-8859-1", {euro, lineSeparator, emoji}, {eAcute}},
        {"US-ASCII", {euro, lineSeparator, emoji, eAcute}, {}},
    };
    const char* const nodes[] = {"/cfg/comment()", "/cfg/processing-instruction()", "/cfg/c/text()"};
    const char* const all = "/cfg/comment() | /cfg/processing-instruction() | /cfg/c";
    TempDir dir;
    const std::string path = dir.File("cfg.xml");
    for (const auto& e : encodings)
    {
        const std::string original = std::string("<?xml version=\"1.0\" encoding=\"") + e.encoding +
                                     "\"?>\n<cfg><!--note--><?tgt data?><c><![CDATA[c]]></c><v>v</v></cfg>\n";
        for (const char* node : nodes)
        {
            for (const char* character : e.refused)
            {
                const std::string label = std::string(e.encoding) + " " + node + " " + character;
                WriteFile(path, original);
                ASSERT_TRUE(config.load(path)) << label;
                auto channel = velcore_test::CapturingChannel::Install();
                EXPECT_FALSE(config.SetData(node, std::string("a") + character + "b")) << label;
                EXPECT_EQ(channel->Texts(), std::vector<std::string>{"SetData: XPath error: the document's encoding "
                                                                     "cannot hold the value in this node\n"})
                    << label;
                ASSERT_TRUE(config.Dump(path)) << label;
                ASSERT_TRUE(config.load(path)) << label;
                std::vector<std::string> texts;
                EXPECT_TRUE(config.GetStringVectorData(all, texts)) << label;
                EXPECT_EQ(texts, (std::vector<std::string>{"note", "data", "c"})) << label;
            }
            for (const char* character : e.kept)
            {
                const std::string label = std::string(e.encoding) + " " + node + " " + character;
                WriteFile(path, original);
                ASSERT_TRUE(config.load(path)) << label;
                const std::string value = std::string("a") + character + "b";
                EXPECT_TRUE(config.SetData(node, value)) << label;
                ASSERT_TRUE(config.Dump(path)) << label;
                ASSERT_TRUE(config.load(path)) << label;
                std::string text;
                EXPECT_TRUE(config.GetData(node, text)) << label;
                EXPECT_EQ(text, value) << label;
            }
        }
        WriteFile(path, original);
        ASSERT_TRUE(config.load(path));
        EXPECT_TRUE(config.SetData("/cfg/v", std::string(euro) + emoji));
        ASSERT_TRUE(config.Dump(path));
        ASSERT_TRUE(config.load(path));
        std::string text;
        EXPECT_TRUE(config.GetData("/cfg/v", text));
        EXPECT_EQ(text, std::string(euro) + emoji) << e.encoding;
    }
}

// One configuration class, with its documents given as files.
struct ConfigClass
{
    const char* name;
    std::function<bool(const std::string& path)> load;
    std::function<bool(const std::string& at, const std::string& value)> set;
    std::function<bool(const std::string& at, std::string& value)> get;
    std::function<bool(const std::string& path)> dump;
};

ConfigClass XPathClass()
{
    C_FileConfig& config = C_FileConfig::GetInstance();
    return {"C_FileConfig", [&](const std::string& path) { return config.load(path); },
            [&](const std::string& at, const std::string& value) { return config.SetData(at, value); },
            [&](const std::string& at, std::string& value) { return config.GetData(at, value); },
            [&](const std::string& path) { return config.Dump(path); }};
}

ConfigClass DomClass()
{
    C_FileConfigXML& config = C_FileConfigXML::GetInstance();
    return {"C_FileConfigXML", [&](const std::string& path) { return config.load(ReadFile(path)); },
            [&](const std::string& at, const std::string& value) { return config.SetData(at, value); },
            [&](const std::string& at, std::string& value) { return config.GetData(at, value); },
            [&](const std::string& path) { return config.Dump(path); }};
}

// Values with Windows line ends, as an edit box gives them, are taken, and
// a document loaded with carriage returns (from character references) is
// written. Where XML can escape a carriage return (element text, attributes)
// it reads back exactly after Dump and a fresh load. Comments, processing
// instructions and CDATA sections cannot hold one: they read back what XML's
// end-of-line rule makes of it, a line feed, in memory as after the reload;
// a processing instruction drops its leading blank.
TEST(Dump, CarriageReturnsReadBackAsXmlKeepsThem)
{
    const char* const plain = "<cfg><v k='1'>1</v><!--note--><?tgt data?><c><![CDATA[c]]></c></cfg>";
    // The CDATA section before the text, which the writer leaves as it is.
    const char* const withReturns = "<cfg><v><![CDATA[<x>]]>a&#13;b&#xD;&#xA;c</v><w k='p&#13;q'/></cfg>";
    struct Case
    {
        ConfigClass config;
        const char* document;
        const char* at;
        const char* value; // null: read as loaded
        std::string read;
    };
    const Case cases[] = {
        {XPathClass(), plain, "/cfg/v", "a\r\nb", "a\r\nb"},
        {XPathClass(), plain, "/cfg/v", "a\rb\r", "a\rb\r"},
        {XPathClass(), plain, "/cfg/v/text()", "a\r\nb", "a\r\nb"},
        {XPathClass(), plain, "/cfg/v/@k", "a\r\nb", "a\r\nb"},
        {XPathClass(), plain, "/cfg/comment()", "a\r\nb", "a\nb"},
        {XPathClass(), plain, "/cfg/comment()", "a\rb", "a\nb"},
        {XPathClass(), plain, "/cfg/processing-instruction()", "a\r\nb", "a\nb"},
        {XPathClass(), plain, "/cfg/processing-instruction()", "a\r", "a\n"},
        {XPathClass(), plain, "/cfg/processing-instruction()", " x", "x"},
        {XPathClass(), plain, "/cfg/processing-instruction()", "\r\n\t x y", "x y"},
        {XPathClass(), plain, "/cfg/c/text()", "a\r\nb", "a\nb"},
        {XPathClass(), plain, "/cfg/c/text()", "\r\r\n", "\n\n"},
        {XPathClass(), withReturns, "/cfg/v", nullptr, "<x>a\rb\r\nc"},
        {XPathClass(), withReturns, "/cfg/w/@k", nullptr, "p\rq"},
        {DomClass(), plain, "/cfg/v", "a\r\nb", "a\r\nb"},
        {DomClass(), plain, "/cfg/v", "\r", "\r"},
        {DomClass(), plain, "/cfg/v[@k]", "a\r\nb", "a\r\nb"},
        {DomClass(), withReturns, "/cfg/v", nullptr, "<x>a\rb\r\nc"},
        {DomClass(), withReturns, "/cfg/w[@k]", nullptr, "p\rq"},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.config.name) + " " + c.at;
        TempDir dir;
        const std::string path = dir.File("cfg.xml");
        WriteFile(path, c.document);
        ASSERT_TRUE(c.config.load(path)) << label;
        std::string value;
        if (c.value)
        {
            EXPECT_TRUE(c.config.set(c.at, c.value)) << label;
            EXPECT_TRUE(c.config.get(c.at, value)) << label;
            EXPECT_EQ(value, c.read) << label << ": in memory";
        }
        ASSERT_TRUE(c.config.dump(path)) << label;
        ASSERT_TRUE(c.config.load(path)) << label << ": " << ReadFile(path);
        value.clear();
        EXPECT_TRUE(c.config.get(c.at, value)) << label;
        EXPECT_EQ(value, c.read) << label << ": after a reload";
    }
}

} // namespace
