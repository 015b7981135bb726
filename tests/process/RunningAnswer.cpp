// SPDX-License-Identifier: BSL-1.0
#include "RunningAnswer.h"

#include "support/CapturingChannel.h"

#include <Poco/Logger.h>

#include <gtest/gtest.h>

namespace velcore_test {

namespace {

// Puts the same question to IsProcessRunning under two log levels of one stream and compares
// results, flags and captured lines. Ask makes a single call with that stream at a chosen level,
// and Passed strips the stream's lines from a full answer to give what the quiet call should have
// logged. ExpectTheWalksAnswer ties them together.
const char* const CLASS_STREAM = ".\\src\\C_ProcessManager";

// Asks with every logger at trace level and the class stream's at level.
S_RunningAnswer Ask(C_ProcessManager& manager, const S_RunningQuestion& question, int level)
{
    CapturingChannel::Ptr log = CapturingChannel::Install();
    Poco::Logger::get(CLASS_STREAM).setLevel(level);
    S_RunningAnswer answer;
    // Starts as the opposite of the expected answer, so a call that never writes the flag is
    // noticed: true expected starts from false. With no expectation it starts from true.
    answer.m_bRunning = !question.m_bRunning.value_or(false);
    answer.m_bReturned = manager.IsProcessRunning(question.m_pName, question.m_pPath, "exe", question.m_pTitle,
                                                  answer.m_bRunning, question.m_dwPid);
    // Back to trace, so that the level of this question does not outlive it.
    Poco::Logger::get(CLASS_STREAM).setLevel(Poco::Message::PRIO_TRACE);
    for (const CapturedLine& line : log->Lines())
        answer.m_vLines.emplace_back(line.m_sSource, line.m_sText);
    return answer;
}

// The lines of an answer that a dropped class stream lets through.
std::vector<std::pair<std::string, std::string>> Passed(const S_RunningAnswer& answer)
{
    std::vector<std::pair<std::string, std::string>> passed;
    for (const auto& line : answer.m_vLines)
        if (line.first != CLASS_STREAM)
            passed.push_back(line);
    return passed;
}

} // namespace

S_RunningAnswer AskLogged(C_ProcessManager& manager, const S_RunningQuestion& question)
{
    return Ask(manager, question, Poco::Message::PRIO_TRACE);
}

S_RunningAnswer AskWithClassStreamDropped(C_ProcessManager& manager, const S_RunningQuestion& question)
{
    return Ask(manager, question, Poco::Message::PRIO_WARNING);
}

void ExpectTheWalksAnswer(C_ProcessManager& manager, const S_RunningQuestion& question)
{
    // Asked between two walks that agree, so that a process that other
    // programs start or end meanwhile changes no answer.
    S_RunningAnswer walk;
    S_RunningAnswer quiet;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        walk = AskLogged(manager, question);
        quiet = AskWithClassStreamDropped(manager, question);
        const S_RunningAnswer after = AskLogged(manager, question);
        // Only the passed lines are compared, since those of the class stream name other processes
        // and may differ between walks. If five attempts bring no agreement, the last one is
        // judged.
        if (after.m_bReturned == walk.m_bReturned && after.m_bRunning == walk.m_bRunning &&
            Passed(after) == Passed(walk))
            break;
    }
    EXPECT_TRUE(walk.m_bReturned) << question.m_sWhat;
    if (question.m_bRunning)
    {
        EXPECT_EQ(walk.m_bRunning, *question.m_bRunning) << question.m_sWhat;
    }
    // An assertion, because front() below needs at least one line.
    ASSERT_FALSE(walk.m_vLines.empty()) << question.m_sWhat;
    EXPECT_EQ(walk.m_vLines.front().second.rfind("ProcessManager::IsProcessRunning = Begin check process", 0), 0u)
        << question.m_sWhat << ": the walk logged";

    EXPECT_EQ(quiet.m_bReturned, walk.m_bReturned) << question.m_sWhat;
    EXPECT_EQ(quiet.m_bRunning, walk.m_bRunning) << question.m_sWhat;
    // The quiet lines are compared unfiltered, so a line of the class stream among them fails the
    // test.
    EXPECT_EQ(quiet.m_vLines, Passed(walk)) << question.m_sWhat;
}

} // namespace velcore_test
