// SPDX-License-Identifier: BSL-1.0
// The workshop demo, run unattended as a process, or answered line by line
// as a technician at the terminal answers it; its trace file is read back
// with a real XML parser.
#include "support/CommandDialogue.h"
#include "support/CommandRunner.h"

#include <velcore/Version.h>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using velcore_test::CommandResult;

CommandResult Demo(const std::vector<std::string>& args, const std::string& input = std::string(),
                   const std::map<std::string, std::string>& env = {})
{
    return velcore_test::RunTextCommand(VELCORE_DEMO, args, input, env);
}

// A folder of the test's own, removed with everything in it.
struct TestFolder
{
    TestFolder() { Poco::File(m_oFile.path()).createDirectories(); }
    std::string Path(const std::string& name = std::string()) const
    {
        return name.empty() ? m_oFile.path() : (fs::path(m_oFile.path()) / name).string();
    }
    Poco::TemporaryFile m_oFile;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

int Count(xmlDocPtr document, const char* xpath)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                           &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context.get()), &xmlXPathFreeObject);
    if (!result || !result->nodesetval)
        return 0;
    return result->nodesetval->nodeNr;
}

std::string Text(xmlDocPtr document, const char* xpath)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                           &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context.get()), &xmlXPathFreeObject);
    if (!result)
        return "<no result>";
    xmlChar* text = xmlXPathCastToString(result.get());
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// One step of a dialogue with the demo: the text to wait for, then the line
// to type (nothing when empty).
using Steps = std::vector<std::pair<std::string, std::string>>;

testing::AssertionResult Play(velcore_test::CommandDialogue& dialogue, const Steps& steps)
{
    for (const auto& step : steps)
    {
        if (!dialogue.Await(step.first))
            return testing::AssertionFailure() << "the demo never showed '" << step.first << "'";
        dialogue.Type(step.second);
    }
    return testing::AssertionSuccess();
}

TEST(Demo, RunsTheWholeSessionUnattended)
{
    Poco::TemporaryFile output;
    const CommandResult run = Demo({"--output", output.path()});
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("== Summary =="), std::string::npos);
    EXPECT_NE(run.m_sOut.find("quit:          confirmed"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("closed by the release"), std::string::npos) << run.m_sOut;

    const std::string tracePath = Poco::Path(Poco::Path(output.path() + "/"), "workshop-trace.xml").toString();
    ASSERT_TRUE(Poco::File(tracePath).exists());
    EXPECT_NE(run.m_sOut.find(tracePath), std::string::npos) << "the summary tells where the trace is";

    Document document(xmlReadFile(tracePath.c_str(), nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    ASSERT_NE(document, nullptr) << "the trace file is well-formed XML";
    EXPECT_EQ(Count(document.get(), "/WorkshopTrace/Record[@kind='Header']/Header"), 2);
    // Four screens and two measurements, each written once.
    EXPECT_EQ(Count(document.get(), "/WorkshopTrace/Record[@kind='Content.Cells']/Cell"), 6);
    EXPECT_EQ(Text(document.get(), "/WorkshopTrace/Record[@kind='Content.Cells'][1]/Cell/File"), "brake_service.xml");
    // Roles Brakes and Brakes\ABS, each with a start and an end record.
    EXPECT_EQ(Count(document.get(), "//Role/RoleStart"), 2);
    EXPECT_EQ(Count(document.get(), "//Role/RoleEnd"), 2);
    EXPECT_EQ(Text(document.get(), "(//Role[RoleStart])[2]/Value"), "Brakes\\ABS");
    // The customer's name holds markup characters: it must arrive as text.
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/CustomerName"), "M&M \"Garage\" <Lyon>");
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/Language"), "en-GB");
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/EndDateAndTime"), "") << "activation has no end date";
    EXPECT_NE(Text(document.get(), "(//Header)[2]/EndDateAndTime"), "") << "deactivation has one";

    // The display resolves the phrase references from its thesaurus.
    EXPECT_NE(run.m_sOut.find("[VehiculeSerialItem: VIN 12AB3456789]"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("| Do you want to quit the session?\n"), std::string::npos) << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("@P"), std::string::npos) << run.m_sOut;

    // The log: one line a record with time, level and logger; the line of
    // every process looked at only with --verbose.
    const std::string log = ReadFile(Poco::Path(Poco::Path(output.path() + "/"), "velcore.log").toString());
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    const std::regex record(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[[A-Za-z]+\] [^ ]+: .+)");
    while (std::getline(lines, line))
    {
        ++count;
        EXPECT_TRUE(std::regex_match(line, record)) << line;
    }
    EXPECT_GT(count, 0);
    EXPECT_EQ(log.find("Process name : "), std::string::npos);
}

TEST(Demo, RawShowsTheCodesAndVerboseEveryProcess)
{
    TestFolder folder;
    const CommandResult run = Demo({"--raw", "--verbose", "--output", folder.Path()});
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("[VehiculeSerialItem: @P26-ENGINE@\\+@T12AB3456789]"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("for session S1: @P31-ENGINE\n  | @P32-ENGINE\n"), std::string::npos) << run.m_sOut;
    EXPECT_NE(ReadFile(folder.Path("velcore.log")).find("Process name : "), std::string::npos);
}

TEST(Demo, WritesIntoANewPrivateFolderEachRun)
{
    TestFolder temp;
    std::vector<std::string> folders;
    for (int run = 0; run < 2; ++run)
    {
        // The temporary folder as POSIX (TMPDIR) and Windows (TMP, TEMP) name it.
        const std::string tempPath = temp.Path() + "/";
        const CommandResult result = Demo({}, "", {{"TMPDIR", tempPath}, {"TMP", tempPath}, {"TEMP", tempPath}});
        ASSERT_EQ(result.m_iStatus, 0) << result.m_sErr;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(result.m_sOut, match, std::regex("writing into ([^\n]+)\n"))) << result.m_sOut;
        const fs::path folder = fs::path(match[1].str());
        EXPECT_EQ(fs::canonical(folder.parent_path()), fs::canonical(temp.Path()));
        EXPECT_EQ(folder.filename().string().rfind("velcore-demo-", 0), 0u) << folder;
        EXPECT_TRUE(fs::is_regular_file(folder / "workshop-trace.xml"));
        EXPECT_NE(result.m_sOut.find((folder / "workshop-trace.xml").string()), std::string::npos);
#if !defined(_WIN32)
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
        EXPECT_EQ(fs::status(folder / "velcore.log").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
#endif
        folders.push_back(folder.string());
    }
    EXPECT_NE(folders[0], folders[1]);
}

// A symbolic link planted under the name of a file of the run is refused
// and its target left alone; a hard link to an earlier run's file keeps the
// old content, the run writes a new file.
TEST(Demo, NeverWritesThroughWhatIsPlantedInItsFolder)
{
    for (const char* name : {"workshop-trace.xml", "velcore.log"})
    {
        TestFolder folder;
        WriteFile(folder.Path("victim.txt"), "precious");
        std::error_code error;
        fs::create_symlink(folder.Path("victim.txt"), folder.Path(name), error);
        if (error)
            GTEST_SKIP() << "no symbolic links here: " << error.message();
        const CommandResult run = Demo({"--output", folder.Path()});
        EXPECT_NE(run.m_iStatus, 0) << name;
        EXPECT_NE(run.m_sErr.find(folder.Path(name) + " is a symbolic link: refusing to write through it"),
                  std::string::npos)
            << run.m_sErr;
        EXPECT_EQ(ReadFile(folder.Path("victim.txt")), "precious") << name;
        EXPECT_TRUE(fs::is_symlink(folder.Path(name)));
    }

    TestFolder folder;
    WriteFile(folder.Path("earlier.xml"), "an earlier trace");
    fs::create_hard_link(folder.Path("earlier.xml"), folder.Path("workshop-trace.xml"));
    const CommandResult run = Demo({"--output", folder.Path()});
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sErr;
    EXPECT_EQ(ReadFile(folder.Path("earlier.xml")), "an earlier trace");
    EXPECT_NE(ReadFile(folder.Path("workshop-trace.xml")).find("<WorkshopTrace>"), std::string::npos);
}

// On the terminal an answer that does not fit is asked again, and Enter
// cancels a cancellable wait; in a script such an answer stops the run.
TEST(Demo, AnswersThatDoNotFitAreAskedAgain)
{
    TestFolder folder;
    velcore_test::CommandDialogue dialogue(VELCORE_DEMO, {"--interactive", "--output", folder.Path()});
    // jump-to menu: 7 then 1; the wait: Enter; back-jump: 0; quit refused:
    // ok; quit confirmation: maybe then yes.
    ASSERT_TRUE(Play(dialogue, {{"position or none > ", "7\n1\n"},
                                {"(press Enter to cancel the wait)", "\n"},
                                {"Go back to", ""},
                                {"position or none > ", "0\nok\nmaybe\nyes\n"}}));
    const CommandResult run = dialogue.Finish();
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("'7' does not answer the jump-to menu: answer a position from 0 to 1, or none"),
              std::string::npos)
        << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("chose 'Wheel alignment'"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("(press Enter to cancel the wait)\n  +-- cancelled by the technician"), std::string::npos)
        << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("Back is refused"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("'maybe' does not answer the quit confirmation: answer yes or no"), std::string::npos)
        << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("quit:          confirmed"), std::string::npos) << run.m_sOut;

    WriteFile(folder.Path("answers.txt"), "jump-to menu: 7\n");
    const CommandResult scripted = Demo({"--answers", folder.Path("answers.txt"), "--output", folder.Path()});
    EXPECT_NE(scripted.m_iStatus, 0);
    EXPECT_NE(scripted.m_sErr.find("the answer script answers '7' to the jump-to menu"), std::string::npos)
        << scripted.m_sErr;
}

// The session as someone new to workshop diagnostics reads it: the codes
// said in words, each followed by the code in brackets, and the screens
// numbered as the technician meets them (their cells are 1, 2, 4 and 6).
TEST(Demo, SaysItsCodesInWords)
{
    TestFolder folder;
    const CommandResult run = Demo({"--output", folder.Path()});
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    for (const char* words : {
             "  screen 1: Vehicle identification (cell 1, column 1, line 1)",
             "  screen 2: ABS fault memory (cell 2, column 1, line 2)",
             "  screen 3: Bleeding preparation (cell 4, column 1, line 3)",
             "  screen 4: Test drive report (cell 6, column 1, line 4)",
             "entry 'Wheel alignment' (id JT_ALIGN): a place in another flowchart (kind 2), opens alignment.xml;",
             "chose 'Wheel alignment': the next move is a jump (kind 11) to the flowchart alignment.xml, "
             "offered on screen 3, Bleeding preparation (history item HistoryItem_2)\n",
             "wait pop-up on the main screen (view MAIN), cancellable:",
             "back-jump to screen 1, Vehicle identification (history index 0)\n",
             "pop-up on the main screen (view MAIN) for session S1: Quit\n",
             "  session marked to quit: yes (quit flag 1)\n",
         })
        EXPECT_NE(run.m_sOut.find(words), std::string::npos) << words << "\n" << run.m_sOut;
    for (const char* code : {"next move kind", "in view MAIN", "session quit flag", "screen 6"})
        EXPECT_EQ(run.m_sOut.find(code), std::string::npos) << code << "\n" << run.m_sOut;
}

// Where the prompt shows a word, the word is the answer, in any case; an
// "ok" prompt takes nothing else.
TEST(Demo, TakesThePromptsWordsInAnyCase)
{
    TestFolder folder;
    velcore_test::CommandDialogue dialogue(VELCORE_DEMO, {"--interactive", "--output", folder.Path()});
    ASSERT_TRUE(Play(dialogue, {{"position or none > ", "NONE\n"},
                                {"closed by the release", ""},
                                {"Go back to", ""},
                                {"position or none > ", "None\n"},
                                {"ok > ", "yes\n"},
                                {"ok > ", "OK\n"},
                                {"yes or no > ", "YES\n"}}));
    const CommandResult run = dialogue.Finish();
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    EXPECT_EQ(run.m_sOut.find("chose '"), std::string::npos) << "no jump-to entry chosen\n" << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("back-jump not taken"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("'yes' does not answer the quit refused: answer ok\n"), std::string::npos)
        << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("does not answer the jump-to menu"), std::string::npos) << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("does not answer the back-jump list"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("quit:          confirmed"), std::string::npos) << run.m_sOut;

    WriteFile(folder.Path("answers.txt"), "jump-to menu: None\nback-jump list: NONE\nquit refused: yes\n");
    const CommandResult scripted = Demo({"--answers", folder.Path("answers.txt"), "--output", folder.Path()});
    EXPECT_NE(scripted.m_iStatus, 0);
    EXPECT_NE(scripted.m_sErr.find("the answer script answers 'yes' to the quit refused: answer ok"),
              std::string::npos)
        << scripted.m_sErr;
}

// The technician waits a second, then presses Enter and types "0" at once.
// Enter cancels the wait; the "0" answers nothing: the back-jump list that
// comes next takes the answer typed once it shows. The summary reports the
// wait as cancelled, after the time the pop-up was really open.
TEST(Demo, AKeyPressedDuringAWaitAnswersNoLaterPopup)
{
    TestFolder folder;
    velcore_test::CommandDialogue dialogue(VELCORE_DEMO, {"--interactive", "--output", folder.Path()});
    ASSERT_TRUE(Play(dialogue, {{"position or none > ", "1\n"}, {"(press Enter to cancel the wait)\n", ""}}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    dialogue.Type("\n0\n");
    ASSERT_TRUE(Play(dialogue, {{"Go back to", ""},
                                {"position or none > ", "2\n"},
                                {"ok > ", "ok\n"},
                                {"yes or no > ", "yes\n"}}));
    const CommandResult run = dialogue.Finish();
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("(history index 2)"), std::string::npos) << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("does not answer"), std::string::npos) << run.m_sOut;

    std::smatch cancelled;
    ASSERT_TRUE(std::regex_search(run.m_sOut, cancelled, std::regex("cancelled by the technician after (\\d+) ms\n")))
        << run.m_sOut;
    EXPECT_GE(std::stol(cancelled[1].str()), 1000) << run.m_sOut;
    EXPECT_LT(std::stol(cancelled[1].str()), 3000) << "the second session runs 3 s\n" << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("(1 wait, cancelled by the technician after " + cancelled[1].str() + " ms)\n"),
              std::string::npos)
        << run.m_sOut;
}

// When the input ends at a question, the session stops there: one line
// says at which, the status is 1. Lists of the host and of the library and
// a message of the library end alike.
TEST(Demo, EndOfInputStopsTheSession)
{
    const struct
    {
        Steps m_vSteps;
        std::string m_sQuestion;
    } cases[] = {
        {{}, "jump-to menu"},
        {{{"position or none > ", "none\n"}}, "back-jump list"},
        {{{"position or none > ", "none\n"}, {"Go back to", ""}, {"position or none > ", "none\n"},
          {"ok > ", "ok\n"}},
         "quit confirmation"},
    };
    for (const auto& test : cases)
    {
        TestFolder folder;
        velcore_test::CommandDialogue dialogue(VELCORE_DEMO, {"--interactive", "--output", folder.Path()});
        ASSERT_TRUE(Play(dialogue, test.m_vSteps)) << test.m_sQuestion;
        const CommandResult run = dialogue.Finish();
        ASSERT_FALSE(run.m_sOut.empty()) << test.m_sQuestion;
        EXPECT_EQ(run.m_iStatus, 1) << test.m_sQuestion << "\n" << run.m_sErr;
        EXPECT_EQ(run.m_sErr, "velcore-demo: the input ended before the " + test.m_sQuestion +
                                  " was answered; the session stops here\n");
        EXPECT_EQ(run.m_sOut.back(), '\n') << "the prompt's line is ended\n" << run.m_sOut;
        EXPECT_EQ(run.m_sOut.find("== Summary =="), std::string::npos) << run.m_sOut;
    }
}

TEST(Demo, TellsItsVersion)
{
    const CommandResult run = Demo({"--version"});
    EXPECT_EQ(run.m_iStatus, 0);
    EXPECT_EQ(run.m_sOut, std::string("velcore-demo ") + VELCORE_VERSION_STRING + " (library " + VELCORE_VERSION_STRING + ")\n");
}

} // namespace
