#include "support/CapturingChannel.h"

#include <DebugStream/DebugStream.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velcore_test::CapturingChannel;

TEST(DebugStream, LinesGoToTheLoggerNamedAfterTheStream)
{
    auto channel = CapturingChannel::Install();
    DebugStream::acqFlux(".\\src\\C_Example") << "value=" << 42 << " of " << 7ul << " at " << 1.5 << dbgstrm_endl;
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
    DebugStream& stream = DebugStream::acqFlux(nullptr);
    stream << "first part, ";
    stream << "end\n";
    stream << "next" << dbgstrm_endl;
    // The literal backslash-n of display markup is not a line end.
    stream << "@\\n" << dbgstrm_endl;
    EXPECT_EQ(channel->Texts(), (std::vector<std::string>{"first part, end\n", "next", "@\\n"}));
}

TEST(DebugStream, NullTextDoesNotCrash)
{
    auto channel = CapturingChannel::Install();
    DebugStream::acqFlux(nullptr) << static_cast<const char*>(nullptr) << dbgstrm_endl;
    EXPECT_EQ(channel->Texts().size(), 1u);
}

} // namespace
