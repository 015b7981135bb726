// SPDX-License-Identifier: BSL-1.0
#include <velcore/XMLElementString.h>

#include "support/CapturingChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each entry serves a case below. The element text answers to the empty name, the commas test
// digit grouping, 12abc begins with digits yet is no number, and the empty attribute is present
// without text, which is not the same as a missing one.
XMLElementString Attributes()
{
    XMLElementString string("text of the element");
    string.GetMap()["id"] = "A-7";
    string.GetMap()["count"] = "1,234";
    string.GetMap()["neg"] = "-5";
    string.GetMap()["ratio"] = "1,000.5";
    string.GetMap()["word"] = "12abc";
    string.GetMap()["empty"] = "";
    return string;
}

TEST(XMLElementString, RetrStringGivesTheTextOrAnAttribute)
{
    const XMLElementString string = Attributes();
    struct Case
    {
        const char* name;
        int status;
        std::string value;
    };
    for (const Case& c : {Case{"", 0, "text of the element"}, Case{"id", 0, "A-7"}, Case{"empty", 0, ""},
                          Case{"ID", 8, "unchanged"}, Case{nullptr, 8, "unchanged"}})
    {
        // The marker shows whether a call wrote to its output. Status 8 must leave it alone, while
        // the empty attribute is found with status 0 and replaces it with an empty text. Names are
        // case-sensitive, so ID misses the id entry.
        std::string value = "unchanged";
        EXPECT_EQ(string.RetrString(c.name, value), c.status) << (c.name ? c.name : "null");
        EXPECT_EQ(value, c.value);
    }
    std::string whole;
    EXPECT_EQ(string.RetrBString(whole), 0);
    EXPECT_EQ(whole, "text of the element");
    EXPECT_TRUE(string == "text of the element");
    // Equality takes the whole text, so a prefix does not match, and a null pointer compares as
    // unequal.
    EXPECT_FALSE(string == "text");
    EXPECT_FALSE(string == nullptr);
}

TEST(XMLElementString, NumbersAndTheMessagesOfTheirFailures)
{
    const XMLElementString string = Attributes();
    const std::string intAlert = "XMLString::RetrInt: unable to retrieve int!!!";
    const std::string floatAlert = "XMLString::RetrFloat: unable to retrieve float!!!";
    struct Case
    {
        bool asFloat;
        const char* name;
        int status;
        double value;
        std::string alert;
        std::string message;
    };
    // A missing attribute and one that does not parse share an alert, but their messages differ by
    // one blank after the colon: one for missing, two for unparsable. As an int 1,234 reads as
    // 1234 and 1,000.5 fails; as a float the latter gives 1000.5.
    const std::vector<Case> cases = {
        {false, "count", 0, 1234, "", ""},
        {false, "neg", 0, -5, "", ""},
        {false, "missing", 8, 99, intAlert, "ERROR: XMLString::RetrInt: unable to retrieve int!!!\n"},
        {false, "word", 8, 99, intAlert, "ERROR: XMLString::RetrInt:  unable to retrieve int!!!\n"},
        {false, "ratio", 8, 99, intAlert, "ERROR: XMLString::RetrInt:  unable to retrieve int!!!\n"},
        {true, "ratio", 0, 1000.5, "", ""},
        {true, "neg", 0, -5, "", ""},
        {true, "missing", 8, 99, floatAlert, "ERROR: XMLString::RetrFloat: unable to retrieve float!!!\n"},
        {true, "word", 8, 99, floatAlert, "ERROR: XMLString::RetrFloat:  unable to retrieve float!!!\n"},
        {true, "empty", 8, 99, floatAlert, "ERROR: XMLString::RetrFloat:  unable to retrieve float!!!\n"},
    };
    auto log = velcore_test::CapturingChannel::Install();
    for (const Case& c : cases)
    {
        // One channel records all cases, so texts left from the previous case would fail the next.
        log->Clear();
        double value = 99;
        if (c.asFloat)
        {
            EXPECT_EQ(string.RetrFloat(c.name, value), c.status) << c.name;
        }
        else
        {
            // RetrInt needs an int, which is then widened so that one comparison serves both
            // kinds. A 99 that survives proves that a failed call left its output alone.
            int number = 99;
            EXPECT_EQ(string.RetrInt(c.name, number), c.status) << c.name;
            value = number;
        }
        EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        // An empty expectation stands for no record at all, not for a record with empty text.
        const std::vector<std::string> none;
        EXPECT_EQ(log->TextsFrom("C_Trace_Alert"), c.alert.empty() ? none : std::vector<std::string>{c.alert});
        EXPECT_EQ(log->TextsFrom(""), c.message.empty() ? none : std::vector<std::string>{c.message});
    }
}

TEST(XMLElementString, CopiesOwnTheirTextAndMap)
{
    XMLElementString source = Attributes();
    XMLElementString copy(source);
    XMLElementString assigned;
    assigned = source;
    // The change comes after both copies were made, so a map shared with either of them would show
    // it.
    source.GetMap()["id"] = "changed";
    // The reference names the same object, so the next line assigns source to itself. An operator
    // that emptied its map before copying would lose the changed id checked at the end.
    XMLElementString& alias = source;
    source = alias;

    std::string value;
    for (const XMLElementString* string : {&copy, &assigned})
    {
        ASSERT_EQ(string->RetrString("id", value), 0);
        EXPECT_EQ(value, "A-7");
        EXPECT_TRUE(*string == "text of the element");
    }
    ASSERT_EQ(source.RetrString("id", value), 0);
    EXPECT_EQ(value, "changed") << "assigning a string to itself keeps its map";
}

} // namespace
