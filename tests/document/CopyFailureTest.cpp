// SPDX-License-Identifier: BSL-1.0
// The copies that SGML retrievals make come from the global allocator; this
// executable replaces its nothrow array form so that a test can make every
// such copy fail.
#include "SgmlText.h"

#include <velcore/SgmlElement.h>

#include "support/CapturingChannel.h"
#include "support/PosixOnly.h"

#include <VelCtxt/SetOfStrings.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace {
// Checks how SGML retrievals behave when the temporary copy of a text cannot be allocated. The
// flag drives the replaced nothrow operator new[], RefusedCopies raises it for one scope, and the
// test compares status codes, untouched outputs and log messages before repeating the calls with
// memory available.
std::atomic<bool> g_refuseArrays{false};
} // namespace

// Replaces the operator for the whole executable, so the flag must stay down outside the scope
// under test.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_refuseArrays.load())
        return nullptr;
    try
    {
        // Memory comes from the ordinary array form, so the usual delete[] can free it. An
        // exception leaving this noexcept function would terminate the program, hence the catch.
        return ::operator new[](size);
    }
    catch (...)
    {
        return nullptr;
    }
}

namespace {

struct RefusedCopies
{
    RefusedCopies() { g_refuseArrays = true; }
    ~RefusedCopies() { g_refuseArrays = false; }
};

TEST(CopyFailure, SgmlRetrievalsReportATextThatCannotBeCopied)
{
    VELCORE_POSIX_ONLY("a Windows DLL keeps its own operator new[]: this program's replacement never reaches the "
                       "library");
    auto log = velcore_test::CapturingChannel::Install();
    velcore_test::SgmlText text("n=12 m=x");
    const SgmlString slice = text.Slice();
    auto* element = new SgmlElement(text.Begin(), 1);

    // Values the text cannot yield (n is 12), so a write by a failed retrieval would show.
    std::string value = "unchanged";
    int number = 99;
    long big = 99;
    double real = 99;
    SetOfStrings lines;
    {
        // Raised only after the slice and the element exist, so their construction is unaffected.
        RefusedCopies refused;
        EXPECT_EQ(slice.RetrString("n", value), VELX_STATUS_NO_TEXT);
        EXPECT_EQ(slice.RetrBString(value), VELX_STATUS_NO_TEXT);
        EXPECT_EQ(slice.RetrString("zz", value), VELX_STATUS_FAILED) << "the name is looked for first";
        EXPECT_EQ(slice.RetrLong("n", big), VELX_STATUS_FAILED);
        EXPECT_EQ(slice.RetrFloat("n", real), VELX_STATUS_FAILED);
        // The long and float retrievals fail silently; only RetrInt, called next, logs.
        EXPECT_TRUE(log->Texts().empty());
        EXPECT_EQ(slice.RetrInt("n", number), VELX_STATUS_FAILED);
        EXPECT_FALSE(element->IsMarkupEqual("n"));
        element->Element2Str(lines, 1);
    }
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(number, 99);
    EXPECT_EQ(big, 99);
    EXPECT_EQ(real, 99);
    EXPECT_EQ(log->TextsFrom("C_Trace_Alert"), std::vector<std::string>{"SgmlString::RetrInt: unable to retrieve int!!!"});
    EXPECT_EQ(log->TextsFrom(""), std::vector<std::string>{"ERROR: SgmlString::RetrInt:  unable to retrieve int!!!\n"});
    EXPECT_EQ(lines.GetLines(), std::vector<std::string>{"|___"});

    // The same slice and element work again, so the failures left no lasting state behind.
    EXPECT_EQ(slice.RetrInt("n", number), VELX_STATUS_OK);
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(element->IsMarkupEqual("n"));
    delete element;
}

} // namespace
