// SPDX-License-Identifier: BSL-1.0
#include "support/CapturingChannel.h"

#include <DebugStream/DebugStream.h>

#include <Poco/Logger.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace {

using velcore_test::CapturingChannel;

TEST(DebugStream, LinesGoToTheLoggerNamedAfterTheStream)
{
    auto channel = CapturingChannel::Install();
    DebugStream::acqFlux(".\\src\\C_Example") << "value=" << 42 << " of " << 7ul << " at " << 1.5 << dbgstrm_endl;
    // A null name gives a line with an empty source, and endl ends it just as dbgstrm_endl does.
    DebugStream::acqFlux(nullptr) << std::string("default") << endl;

    const auto lines = channel->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].m_sSource, ".\\src\\C_Example");
    EXPECT_EQ(lines[0].m_sText, "value=42 of 7 at 1.5");
    EXPECT_EQ(lines[1].m_sSource, "");
    EXPECT_EQ(lines[1].m_sText, "default");
}

TEST(DebugStream, TextEndingInLineFeedIsALineOfItsOwn)
{
    auto channel = CapturingChannel::Install();
    // Pieces written in separate statements gather into one line until something ends it.
    DebugStream& stream = DebugStream::acqFlux(nullptr);
    stream << "first part, ";
    stream << "end\n";
    stream << "next" << dbgstrm_endl;
    // The literal backslash-n of display markup is not a line end.
    stream << "@\\n" << dbgstrm_endl;
    // The line feed stays in the text of the line it ended, and "next" starts afresh without any
    // dbgstrm_endl in between.
    EXPECT_EQ(channel->Texts(), (std::vector<std::string>{"first part, end\n", "next", "@\\n"}));
}

// Each line says when and where it was written, as Poco's own messages do:
// the process (also in the child of a fork) and the Poco thread.
TEST(DebugStream, LinesCarryTheirTimeProcessAndThread)
{
    auto channel = CapturingChannel::Install();
    // Taken before the first line is written, so each line's time must lie between this moment and
    // the check.
    const Poco::Timestamp before;
    Poco::Thread worker("stream worker");
    worker.startFunc([] { DebugStream::acqFlux(nullptr) << "from the worker" << dbgstrm_endl; });
    // Joining before the main thread writes fixes the order: index 0 is the worker's line.
    worker.join();
    DebugStream::acqFlux(nullptr) << "from the main thread" << dbgstrm_endl;

#if !defined(_WIN32) // Windows has no fork
    // The child's captured lines live in its own copy of the memory, so its result has to come
    // back through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        // The fork copied the channel along with the two lines already captured; they are dropped
        // so that the child's line stands alone.
        channel->Clear();
        DebugStream::acqFlux(nullptr) << "from the child" << dbgstrm_endl;
        const auto lines = channel->Lines();
        // No child has the process id -1, so a wrong number of lines shows up as a mismatch in the
        // parent.
        const long pid = lines.size() == 1 ? lines[0].m_lPid : -1;
        // _exit leaves without returning into the test runner, where the child would otherwise
        // carry on with the remaining tests.
        _exit(write(fds[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies before writing gives an end of file
    // instead of blocking the read forever.
    close(fds[1]);
    long childLinePid = 0;
    EXPECT_EQ(read(fds[0], &childLinePid, sizeof childLinePid), static_cast<ssize_t>(sizeof childLinePid));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(childLinePid, static_cast<long>(child));
#endif

    const auto lines = channel->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].m_sThread, "stream worker");
    // The main thread was not started through Poco::Thread, so it has no Poco name.
    EXPECT_EQ(lines[1].m_sThread, "");
    for (const auto& line : lines)
    {
        EXPECT_EQ(line.m_lPid, static_cast<long>(Poco::Process::id()));
        EXPECT_GE(line.m_time, before);
        EXPECT_LE(line.m_time, Poco::Timestamp());
    }
}

// Whether a line would reach a channel, as the logger stands at that
// moment: its level lets information through and it has a channel.
TEST(DebugStream, EnabledWhenALineWouldReachAChannel)
{
    auto channel = CapturingChannel::Install();
    const char* const name = ".\\src\\C_EnabledExample";
    // The stream is fetched once and kept while the logger changes, so enabled() must follow the
    // logger's current state.
    DebugStream& stream = DebugStream::acqFlux(name);
    Poco::Logger& logger = Poco::Logger::get(name);
    struct S_Case
    {
        // Poco numbers its levels from severe to detailed: notice is 5, information 6, trace 8. A
        // logger set to 5 therefore stops a line of priority 6.
        int m_iLevel;
        bool m_bChannel;
        bool m_bEnabled;
    } const cases[] = {
        {Poco::Message::PRIO_TRACE, true, true},
        {Poco::Message::PRIO_INFORMATION, true, true},
        {Poco::Message::PRIO_NOTICE, true, false},
        {Poco::Message::PRIO_INFORMATION, false, false},
    };
    for (const S_Case& check : cases)
    {
        logger.setLevel(check.m_iLevel);
        logger.setChannel(check.m_bChannel ? Poco::Channel::Ptr(channel) : Poco::Channel::Ptr());
        channel->Clear();
        EXPECT_EQ(stream.enabled(), check.m_bEnabled) << check.m_iLevel << " " << check.m_bChannel;
        stream << "line" << dbgstrm_endl;
        EXPECT_EQ(channel->Texts().size(), check.m_bEnabled ? 1u : 0u) << check.m_iLevel << " " << check.m_bChannel;
    }
    // Poco's loggers live as long as the process, so the level and channel changed above are put
    // back for later tests.
    logger.setLevel(Poco::Message::PRIO_TRACE);
    logger.setChannel(Poco::Channel::Ptr(channel));
}

TEST(DebugStream, NullTextDoesNotCrash)
{
    auto channel = CapturingChannel::Install();
    DebugStream::acqFlux(nullptr) << static_cast<const char*>(nullptr) << dbgstrm_endl;
    // A null text still produces a line; what it says is left open.
    EXPECT_EQ(channel->Texts().size(), 1u);
}

} // namespace
