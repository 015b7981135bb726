// SPDX-License-Identifier: BSL-1.0
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"

#include <velcore/C_FileConfigXML.h>

#include <Poco/DOM/DOMParser.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using config_test::Fixture;
using config_test::ReadFile;
using config_test::TempDir;
using velcore_test::CapturingChannel;

// Both checks are needed, since a copy made by construction or by assignment would leave two
// objects owning one document.
static_assert(!std::is_copy_constructible<C_FileConfigXML>::value &&
                  !std::is_copy_assignable<C_FileConfigXML>::value,
              "a copy would release the document twice");

// This source comes with the lines that report a found value. Failure lines carry an empty source
// instead, which is why later tests pick them out with TextsFrom("").
const std::string kSource = ".\\src\\C_FileConfigXML";

// Every test works on this one instance, so a document loaded by one test is still there when the
// next begins. Each test therefore loads its own text before it reads or writes anything.
C_FileConfigXML& Config()
{
    return C_FileConfigXML::GetInstance();
}

// The b inside the first b makes that element's text "xin" and separates child paths from
// descendant ones. The second b and c share a='2', so a wildcard with that predicate matches two
// elements, and the last b has no attribute at all.
const char* const kTree = "<cfg><b a='1'>x<b a='9'>in</b></b><b a='2'>y</b><c a='2'/><b>z</b></cfg>";

TEST(FileConfigXML, ReadsTextAndNumbers)
{
    // Loading comes before the channel is installed, so the five lines counted below come from the
    // reads alone.
    ASSERT_TRUE(Config().load(ReadFile(Fixture("dom.xml"))));
    auto channel = CapturingChannel::Install();

    std::string text = "old";
    EXPECT_TRUE(Config().GetData("/cfg/v", text));
    EXPECT_EQ(text, "1.25");
    double number = 0;
    EXPECT_TRUE(Config().GetDoubleData("/cfg/v", number));
    EXPECT_DOUBLE_EQ(number, 1.25);
    // The node exists but its text holds no number. The 1.25 left by the previous read must be
    // overwritten with 0.
    EXPECT_FALSE(Config().GetDoubleData("/cfg/w", number));
    EXPECT_EQ(number, 0.0);
    EXPECT_FALSE(Config().GetData("/cfg/x", text));
    EXPECT_EQ(text, "");
    // The failed read above already left 0 here. Without a new nonzero value, the next check would
    // pass even if the call wrote nothing.
    number = 3;
    EXPECT_FALSE(Config().GetDoubleData("/cfg/x", number));
    EXPECT_EQ(number, 0.0);

    // Each of the five reads logs exactly one line, in call order, whether it succeeds or fails.
    const auto lines = channel->Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].m_sSource, kSource);
    EXPECT_EQ(lines[0].m_sText, "C_FileConfigXML::GetData: found value=1.25");
    EXPECT_EQ(lines[1].m_sSource, kSource);
    EXPECT_EQ(lines[1].m_sText, "C_FileConfigXML::GetDoubleData: found value=1.25");
    EXPECT_EQ(lines[2].m_sSource, "");
    EXPECT_EQ(lines[2].m_sText, "C_FileConfigXML::GetDoubleData: no value in the string to convert to float.");
    EXPECT_EQ(lines[3].m_sSource, "");
    EXPECT_EQ(lines[3].m_sText, "C_FileConfigXML::GetData: no result for XPathRequest \"/cfg/x\"");
    EXPECT_EQ(lines[4].m_sText, "C_FileConfigXML::GetDoubleData: no result for XPathRequest \"/cfg/x\"");
}

TEST(FileConfigXML, BrokenTextLeavesNothingLoaded)
{
    // A good tree is loaded first, so the failing reads below show that a failed load also drops
    // the earlier document.
    ASSERT_TRUE(Config().load(kTree));
    std::string poco;
    try
    {
        // Parsing the same broken text directly yields the parser's own message, so the expected
        // log line doesn't depend on its wording.
        Poco::XML::DOMParser parser;
        parser.parseString("<cfg><v>");
    }
    catch (const Poco::Exception& e)
    {
        poco = e.displayText();
    }
    // If nothing had been thrown, the expected line would be reduced to its bare prefix.
    ASSERT_FALSE(poco.empty());

    auto channel = CapturingChannel::Install();
    EXPECT_FALSE(Config().load("<cfg><v>"));
    EXPECT_EQ(channel->Texts(), std::vector<std::string>{"C_FileConfigXML::load: " + poco});
    // The load error is removed here so that the last check of the test covers only the calls made
    // without a document.
    channel->Clear();

    std::string text = "kept";
    int integer = 5;
    double number = 5;
    bool flag = true;
    std::vector<std::string> values{"kept"};
    EXPECT_FALSE(Config().GetData("/cfg", text));
    // With no document, GetData still empties its string, while the integer, flag and list checked
    // below keep their values. That differs from a missing node in a loaded document, where
    // GetIntData writes 0.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(Config().GetANSIData("/cfg", text));
    EXPECT_FALSE(Config().GetDoubleData("/cfg", number));
    EXPECT_FALSE(Config().GetIntData("/cfg", integer));
    EXPECT_FALSE(Config().GetBoolData("/cfg", flag));
    EXPECT_FALSE(Config().GetStringVectorData("/cfg/b", values));
    EXPECT_FALSE(Config().GetANSIStringVectorData("/cfg/b", values));
    EXPECT_FALSE(Config().GetCount("/cfg/b", integer));
    EXPECT_FALSE(Config().SetData("/cfg", "v"));
    EXPECT_FALSE(Config().SetANSIData("/cfg", "v"));
    TempDir dir;
    EXPECT_FALSE(Config().Dump(dir.File("out.xml")));
    // A refused Dump must not leave even an empty file behind.
    EXPECT_TRUE(dir.Entries().empty());
    EXPECT_EQ(integer, 5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(values, std::vector<std::string>{"kept"});
    EXPECT_TRUE(channel->Lines().empty());
}

// Text declared once in the document type and used many times (an entity
// referenced, an attribute default filled in on each element) stands for
// far more than the text's size. Such a text loads while that expands it
// to no more than ten times its size and 1 MiB; past that the document
// stops growing and the load fails as on a parse error, with the reason.
TEST(FileConfigXML, DeclaredTextExpandsWithinABound)
{
    std::vector<config_test::DeclaredTextDocument> cases = config_test::EntityDocuments();
    // Each of the 1000 short elements receives its own copy of the default, so a small text grows
    // past the bound without a single entity reference.
    cases.push_back({"attribute default",
                     "<!DOCTYPE r [<!ATTLIST b a CDATA '" + config_test::EntityText() + "'>]><r>" +
                         config_test::Repeated("<b/>", 1000) + "</r>",
                     false});
    for (const auto& c : cases)
    {
        // A new channel for each case keeps one case's failure line out of the next case's count.
        auto channel = CapturingChannel::Install();
        EXPECT_EQ(Config().load(c.text), c.loads) << c.name;
        std::string text;
        if (c.loads)
        {
            EXPECT_TRUE(Config().GetData("/r", text)) << c.name;
            EXPECT_EQ(text, config_test::Repeated(config_test::EntityText(), 3)) << c.name;
            continue;
        }
        // Deep nesting is what expat's own amplification check stops first.
        const std::string reason =
            std::string(c.name) == "nested"
                ? "Limit on input amplification factor (from DTD and entities) breached"
                : "entity references and attribute defaults expand the text beyond " +
                      std::to_string(10 * c.text.size() + (1 << 20)) + " bytes, ten times the document's size and 1 MiB";
        // The bound in the expected reason is a sum: a text of 5000 bytes may expand to 50000 +
        // 1048576 = 1098576 bytes.
        const std::vector<std::string> lines = channel->TextsFrom("");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // rfind with position 0 tests for a prefix only, so whatever the parser appends after the
        // reason is ignored.
        EXPECT_EQ(lines[0].rfind("C_FileConfigXML::load: SAXParseException: " + reason, 0), 0u) << lines[0];
        EXPECT_FALSE(Config().GetData("/r", text)) << c.name;
    }
    // Attribute defaults within the bound are filled in.
    ASSERT_TRUE(Config().load("<!DOCTYPE r [<!ATTLIST b a CDATA 'd'>]><r><b/></r>"));
    std::string text;
    // The loaded text never writes the attribute on b, so the predicate can match only if the
    // default was filled in.
    EXPECT_TRUE(Config().GetData("/r/b[@a='d']", text));
}

// Real configurations hold thousands of distinct element and attribute
// names; Poco's default name pool refuses a document past 509 of them.
TEST(FileConfigXML, ThousandsOfDistinctNamesLoad)
{
    // Elements and attributes are named separately, so this gives 6001 distinct names with cfg,
    // far beyond 509.
    constexpr int kNames = 3000;
    std::string text = "<cfg>";
    for (int i = 0; i < kNames; ++i)
        text += "<entry" + std::to_string(i) + " key" + std::to_string(i) + "='" + std::to_string(i) + "'>v" +
                std::to_string(i) + "</entry" + std::to_string(i) + ">";
    text += "</cfg>";
    auto channel = CapturingChannel::Install();
    ASSERT_TRUE(Config().load(text));
    EXPECT_TRUE(channel->TextsFrom("").empty());
    std::string value;
    EXPECT_TRUE(Config().GetData("/cfg/entry2999", value));
    EXPECT_EQ(value, "v2999");
    // A path ending in an attribute predicate without a value reads the attribute itself, hence
    // "1234" and not the element's text "v1234".
    EXPECT_TRUE(Config().GetData("/cfg/entry1234[@key1234]", value));
    EXPECT_EQ(value, "1234");

    // Each load has a pool of its own: names of earlier documents take no room.
    for (int round = 0; round < 3; ++round)
    {
        // The round number is part of each name, from r0n0 to r2n2999, so no round can reuse names
        // from an earlier one.
        std::string other = "<cfg>";
        for (int i = 0; i < kNames; ++i)
            other += "<r" + std::to_string(round) + "n" + std::to_string(i) + "/>";
        other += "</cfg>";
        EXPECT_TRUE(Config().load(other)) << round;
    }
}

TEST(FileConfigXML, IntegerAndBooleanReads)
{
    ASSERT_TRUE(Config().load("<n><up>3.9</up><down>-3.9</down><word>abc</word><huge>1e10</huge>"
                              "<sep>1,024</sep><capital>True</capital><lower>true</lower></n>"));
    struct Case
    {
        const char* path;
        bool ok;
        int value;
    };
    // Fractions are cut toward zero, so -3.9 gives -3, and the comma in 1,024 is accepted as a
    // digit separator. 1e10 is a number but doesn't fit an int, so it fails just as a word or a
    // missing node does.
    const Case cases[] = {{"/n/up", true, 3},     {"/n/down", true, -3},  {"/n/sep", true, 1024},
                          {"/n/word", false, 0},  {"/n/huge", false, 0},  {"/n/none", false, 0}};
    for (const Case& c : cases)
    {
        // No case expects 77, so a 0 after a failure proves that the call wrote it.
        int value = 77;
        EXPECT_EQ(Config().GetIntData(c.path, value), c.ok) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
    auto channel = CapturingChannel::Install();
    int value = 0;
    EXPECT_FALSE(Config().GetIntData("/n/word", value));
    EXPECT_TRUE(Config().GetIntData("/n/up", value));
    // Starting from true shows that "True" is stored as false. The read still succeeds, because
    // only the lowercase spelling counts as true and other text isn't an error here.
    bool flag = true;
    EXPECT_TRUE(Config().GetBoolData("/n/capital", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(Config().GetBoolData("/n/lower", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(Config().GetBoolData("/n/none", flag));
    EXPECT_EQ(channel->Texts(), (std::vector<std::string>{
                                    "C_FileConfigXML::GetIntData: no value in the string to convert to int.",
                                    "C_FileConfigXML::GetIntData: found value=3",
                                    "C_FileConfigXML::GetBoolData: found value=True",
                                    "C_FileConfigXML::GetBoolData: found value=true",
                                    "C_FileConfigXML::GetBoolData: no result for XPathRequest \"/n/none\"",
                                }));
}

TEST(FileConfigXML, ListsAndCountsNameTheLastStep)
{
    ASSERT_TRUE(Config().load(kTree));
    struct Case
    {
        const char* path;
        std::vector<std::string> texts;
    };
    // Indexes count from zero, so /cfg/b[1] is "y". A predicate [@a] selects attribute values,
    // while [@a='2'] selects elements. //b also finds the nested b, in document order, but /cfg//b
    // yields only the children of cfg. A relative path gives the same result as an absolute one,
    // and a trailing slash matches nothing.
    const Case cases[] = {
        {"/cfg/b", {"xin", "y", "z"}},
        {"cfg/b", {"xin", "y", "z"}},
        {"/cfg/*", {"xin", "y", "", "z"}},
        {"/cfg/b[@a='2']", {"y"}},
        {"/cfg/*[@a='2']", {"y", ""}},
        {"/cfg/b[@a]", {"1", "2"}},
        {"//b", {"xin", "in", "y", "z"}},
        {"//b[@a='9']", {"in"}},
        {"/cfg//b", {"xin", "y", "z"}},
        {"///b", {"xin"}},
        {"///cfg", {}},
        {"/cfg/b[1]", {"y"}},
        {"/cfg", {"xinyz"}},
        {"/cfg/none", {}},
        {"/none/b", {}},
        {"/cfg/", {}},
    };
    for (const Case& c : cases)
    {
        // The old entry must vanish even when nothing matches: the list is replaced, never
        // appended to.
        std::vector<std::string> values{"unchanged"};
        EXPECT_TRUE(Config().GetStringVectorData(c.path, values)) << c.path;
        EXPECT_EQ(values, c.texts) << c.path;
        int count = -1;
        EXPECT_TRUE(Config().GetCount(c.path, count)) << c.path;
        EXPECT_EQ(count, static_cast<int>(c.texts.size())) << c.path;
        // The first of a list is the node that a single read designates.
        std::string first;
        // An empty match is a success for the list and count calls, but a failure for a single
        // read.
        EXPECT_EQ(Config().GetData(c.path, first), !c.texts.empty()) << c.path;
        if (!c.texts.empty())
        {
            EXPECT_EQ(first, c.texts.front()) << c.path;
        }
    }
    std::vector<std::string> values;
    // A malformed path isn't reported through the return value; the parser's exception reaches the
    // caller.
    EXPECT_THROW(Config().GetStringVectorData("/cfg/b[", values), Poco::SyntaxException);
    std::string text;
    EXPECT_THROW(Config().GetData("/cfg/b[", text), Poco::SyntaxException);
}

TEST(FileConfigXML, SetDataNeedsExactlyOneNode)
{
    ASSERT_TRUE(Config().load(kTree));
    auto channel = CapturingChannel::Install();
    EXPECT_FALSE(Config().SetData("/cfg/b", "v"));
    EXPECT_FALSE(Config().SetData("/cfg/none", "v"));
    // The path does designate one node, so the refusal comes from the value: XML 1.0 doesn't allow
    // the character U+0001.
    EXPECT_FALSE(Config().SetData("/cfg/b[1]", "\x01"));
    EXPECT_EQ(channel->Texts(), (std::vector<std::string>{
                                    "C_FileConfigXML::SetData: no single node for XPathRequest \"/cfg/b\"",
                                    "C_FileConfigXML::SetData: no single node for XPathRequest \"/cfg/none\"",
                                    "C_FileConfigXML::SetData: value is not XML text",
                                }));
    // Reading the list back shows that the three refused writes left the tree as it was.
    std::vector<std::string> values;
    EXPECT_TRUE(Config().GetStringVectorData("/cfg/b", values));
    EXPECT_EQ(values, (std::vector<std::string>{"xin", "y", "z"}));

    // The new text replaces the whole content of the first b, including the "in" of its nested
    // element. Its & and < must be escaped by Dump to survive the reload below.
    EXPECT_TRUE(Config().SetData("/cfg/b[0]", "R&D <x>"));
    // As with reads, this path designates the attribute, so c's own text stays empty in the list
    // read after the reload.
    EXPECT_TRUE(Config().SetData("/cfg/c[@a]", "new"));
    EXPECT_TRUE(Config().SetData("/cfg/b[2]", ""));
    EXPECT_TRUE(Config().GetStringVectorData("/cfg/b", values));
    EXPECT_EQ(values, (std::vector<std::string>{"R&D <x>", "y", ""}));

    TempDir dir;
    ASSERT_TRUE(Config().Dump(dir.File("out.xml")));
    // The directory must hold the target alone, with no helper file left over from writing.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.xml"});
    ASSERT_TRUE(Config().load(ReadFile(dir.File("out.xml"))));
    EXPECT_TRUE(Config().GetStringVectorData("/cfg/*", values));
    EXPECT_EQ(values, (std::vector<std::string>{"R&D <x>", "y", "", ""}));
    std::string text;
    EXPECT_TRUE(Config().GetData("/cfg/c[@a]", text));
    EXPECT_EQ(text, "new");
}

TEST(FileConfigXML, AnsiRoundTrips)
{
    // The document is UTF-8: C3 A9 is é, CE A9 is Ω and E2 82 AC is the euro sign. ANSI reads
    // return one byte per character, E9 for é and 80 for the euro as in Windows-1252. Ω has no
    // place there and becomes "?".
    ASSERT_TRUE(Config().load("<t><e>\xC3\xA9t\xC3\xA9</e><o>\xCE\xA9</o><u>\xE2\x82\xAC</u></t>"));
    std::string value;
    EXPECT_TRUE(Config().GetANSIData("/t/e", value));
    EXPECT_EQ(value, "\xE9t\xE9");
    EXPECT_TRUE(Config().GetANSIData("/t/o", value));
    EXPECT_EQ(value, "?");
    std::vector<std::string> values;
    EXPECT_TRUE(Config().GetANSIStringVectorData("/t/*", values));
    EXPECT_EQ(values, (std::vector<std::string>{"\xE9t\xE9", "?", "\x80"}));

    // The single byte E9 is converted to UTF-8 on the way in, so after the reload GetData returns
    // C3 A9 and GetANSIData returns E9 again.
    EXPECT_TRUE(Config().SetANSIData("/t/o", "caf\xE9"));
    TempDir dir;
    ASSERT_TRUE(Config().Dump(dir.File("out.xml")));
    ASSERT_TRUE(Config().load(ReadFile(dir.File("out.xml"))));
    EXPECT_TRUE(Config().GetData("/t/o", value));
    EXPECT_EQ(value, "caf\xC3\xA9");
    EXPECT_TRUE(Config().GetANSIData("/t/o", value));
    EXPECT_EQ(value, "caf\xE9");
}

} // namespace
