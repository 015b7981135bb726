// SPDX-License-Identifier: BSL-1.0
#include "config/ConfigTestFiles.h"
#include "support/CapturingChannel.h"

#include <velcore/C_FileConfig.h>

#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <functional>
#include <string>
#if defined(_WIN32)
#include <win32/win32.h>
#else
#include <sys/stat.h>
#endif
#include <type_traits>
#include <vector>

namespace {

using config_test::Fixture;
using config_test::ReadFile;
using config_test::TempDir;
using velcore_test::CapturedLine;
using velcore_test::CapturingChannel;

// Checked while compiling, so giving the class a copy constructor or a copy assignment stops this
// test from building instead of failing at run time.
static_assert(!std::is_copy_constructible<C_FileConfig>::value && !std::is_copy_assignable<C_FileConfig>::value,
              "a copy would free the document twice");

// The source name that the tests expect, character for character, on the "no result found" lines.
// The backslashes belong to the expected text on every platform.
const std::string kSource = ".\\src\\C_FileConfig";

// All tests here share this one instance, and the document loaded by one test is still there when
// the next begins. Each test therefore loads its own document before it reads anything.
C_FileConfig& Config()
{
    return C_FileConfig::GetInstance();
}

std::vector<std::string> List(const std::string& xpath)
{
    // A value that no document holds: were a call to return true without replacing the list, or to
    // append to it, the old entry would show in the comparison. An expression that matches nothing
    // must so give an empty list, not this one.
    std::vector<std::string> values{"unchanged"};
    EXPECT_TRUE(Config().GetStringVectorData(xpath, values)) << xpath;
    return values;
}

TEST(FileConfig, ReadsTextsListsAndCounts)
{
    ASSERT_TRUE(Config().load(Fixture("pair.xml")));
    auto channel = CapturingChannel::Install();

    std::string text;
    // Two elements match /a/b, and the single read takes the first in document order, while the
    // list below gives both.
    EXPECT_TRUE(Config().GetData("/a/b", text));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(List("/a/b"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(List("/a/c"), std::vector<std::string>{});

    // Starts at -1 so that a count of 0 can only come from the call.
    int count = -1;
    EXPECT_TRUE(Config().GetCount("/a/b", count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Config().GetCount("/a/c", count));
    EXPECT_EQ(count, 0);
    // A list or a count that matches nothing is a success and logs nothing. Only the single read
    // below treats no match as a failure.
    EXPECT_TRUE(channel->Lines().empty());

    // A read that finds nothing must leave the caller's value as it was, so the text gets a value
    // that the document does not hold.
    text = "kept";
    EXPECT_FALSE(Config().GetData("/a/c", text));
    EXPECT_EQ(text, "kept");
    const auto lines = channel->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_sSource, kSource);
    EXPECT_EQ(lines[0].m_sText, "GetData: XPath request: no result found for '/a/c'\n");
}

TEST(FileConfig, NumberAndBooleanReads)
{
    ASSERT_TRUE(Config().load(Fixture("values.xml")));
    struct Case
    {
        std::string xpath;
        bool ok;
        // What the output holds after the call, on failure too: a value that is no number writes 0
        // over what the caller had, unlike a text read, which keeps it.
        int integer;
        const char* intLog; // default stream, or null
    };
    // Fractions are cut toward zero: /values/down holds -3.9 and reads as -3, where rounding down
    // would give -4. The count shows that an expression yielding a number works as well as one
    // selecting a node. A missing node is reported as a bad result type here, since XPath turns an
    // empty node set into NaN, and not as "no result found".
    const Case cases[] = {
        {"/values/up", true, 3, nullptr},
        {"/values/down", true, -3, nullptr},
        {"count(/values/*)", true, 9, nullptr},
        {"/values/word", false, 0, "GetIntData: XPath error: Bad result type\n"},
        {"/values/huge", false, 0, "GetIntData: XPath error: Bad result type\n"},
        {"/values/none", false, 0, "GetIntData: XPath error: Bad result type\n"},
    };
    for (const Case& c : cases)
    {
        auto channel = CapturingChannel::Install();
        // 77 is no case's expected result, so both a read value and the 0 of a failure prove that
        // the call wrote the output.
        int value = 77;
        EXPECT_EQ(Config().GetIntData(c.xpath, value), c.ok) << c.xpath;
        EXPECT_EQ(value, c.integer) << c.xpath;
        const auto expected = c.intLog ? std::vector<std::string>{c.intLog} : std::vector<std::string>{};
        EXPECT_EQ(channel->TextsFrom(""), expected) << c.xpath;
    }

    auto channel = CapturingChannel::Install();
    double number = 1.0;
    EXPECT_TRUE(Config().GetDoubleData("/values/down", number));
    EXPECT_DOUBLE_EQ(number, -3.9);
    EXPECT_FALSE(Config().GetDoubleData("/values/word", number));
    // The number still held -3.9 from the read above, so this 0.0 was written by the failed call,
    // as with integers.
    EXPECT_EQ(number, 0.0);
    EXPECT_EQ(channel->Texts(), std::vector<std::string>{"GetDoubleData: XPath error: Bad result type\n"});

    // Starts as true so that the false expected next must have been written by the call.
    bool flag = true;
    EXPECT_TRUE(Config().GetBoolData("/values/capital", flag)); // "True" is found, but is not "true"
    EXPECT_FALSE(flag);
    EXPECT_TRUE(Config().GetBoolData("/values/lower", flag));
    EXPECT_TRUE(flag);
    // Drops the earlier GetDoubleData message, so that the count of one line below covers the
    // missing node alone.
    channel->Clear();
    EXPECT_FALSE(Config().GetBoolData("/values/none", flag));
    // A missing node leaves the flag at the true of the read before it. The message names GetData,
    // not GetBoolData, and carries the source name that the failed number reads do not.
    EXPECT_TRUE(flag);
    const auto lines = channel->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_sSource, kSource);
    EXPECT_EQ(lines[0].m_sText, "GetData: XPath request: no result found for '/values/none'\n");
}

// A failed evaluation logs its message with libxml2's code, and libxml2's
// reason on a line of its own where libxml2 gave one.
TEST(FileConfig, EvaluationFailuresNameTheOperationAndTheCode)
{
    ASSERT_TRUE(Config().load(Fixture("pair.xml")));
    // Taken from libxml2's own constant, so the expected text follows the library's numbering.
    const std::string code = std::to_string(XML_XPATH_EXPR_ERROR);
    const std::string reason = ": XPath error: Invalid expression\n";
    std::string text;
    int integer = 0;
    double number = 0;
    bool flag = false;
    std::vector<std::string> values{"kept"};
    struct Case
    {
        std::function<bool()> call;
        // The exact lines in their order: the message with the code first, then the reason if
        // libxml2 gave one.
        std::vector<std::string> logs;
    };
    // The prefix is not always the method called: the ANSI reads log under the plain names, and
    // GetCount logs as GetIntData. A code of 0 means that the expression itself was valid but its
    // result could not be used: a number where a list needs nodes, two nodes for SetData("/a/b"),
    // or the document node for "/". Those cases have no reason line. The last three fail on the
    // value: control characters are not allowed in XML, and the bytes E9 74 E9 are not valid
    // UTF-8, which SetData expects.
    const Case cases[] = {
        {[&] { return Config().GetData("/a/[", text); },
         {"GetData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetData" + reason}},
        {[&] { return Config().GetANSIData("/a/[", text); },
         {"GetData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetData" + reason}},
        {[&] { return Config().GetBoolData("/a/[", flag); },
         {"GetBoolData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetBoolData" + reason}},
        {[&] { return Config().GetIntData("/a/[", integer); },
         {"GetIntData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetIntData" + reason}},
        {[&] { return Config().GetCount("/a/[", integer); },
         {"GetIntData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetIntData" + reason}},
        {[&] { return Config().GetDoubleData("/a/[", number); },
         {"GetDoubleData: XPath error: Unable to eval xpath expression: " + code + "\n", "GetDoubleData" + reason}},
        {[&] { return Config().GetStringVectorData("/a/[", values); },
         {"GetStringVectorData: XPath error: Unable to eval xpath expression: " + code + " or not a node set\n",
          "GetStringVectorData" + reason}},
        {[&] { return Config().GetANSIStringVectorData("count(/a/b)", values); },
         {"GetStringVectorData: XPath error: Unable to eval xpath expression: 0 or not a node set\n"}},
        {[&] { return Config().GetIntData("nosuch(1)", integer); },
         {"GetIntData: XPath error: Unable to eval xpath expression: " + std::to_string(XML_XPATH_UNKNOWN_FUNC_ERROR) +
              "\n",
          "GetIntData: XPath error: Unregistered function\n"}},
        {[&] { return Config().SetData("/a/[", "v"); },
         {"SetData: XPath error: Unable to eval xpath expression: " + code + "\n", "SetData" + reason}},
        {[&] { return Config().SetData("/a/b", "v"); }, {"SetData: XPath error: Unable to eval xpath expression: 0\n"}},
        {[&] { return Config().SetData("/", "v"); }, {"SetData: XPath error: Unable to eval xpath expression: 0\n"}},
        {[&] { return Config().SetData("/a/b[1]", "\x01"); }, {"SetData: XPath error: value is not XML text\n"}},
        {[&] { return Config().SetANSIData("/a/b[1]", "\x02"); }, {"SetData: XPath error: value is not XML text\n"}},
        {[&] { return Config().SetData("/a/b[1]", "\xE9t\xE9"); }, {"SetData: XPath error: value is not XML text\n"}},
    };
    for (const Case& c : cases)
    {
        // A new channel for each case, so that its lines are compared without those of the cases
        // before.
        auto channel = CapturingChannel::Install();
        EXPECT_FALSE(c.call()) << c.logs.front();
        EXPECT_EQ(channel->TextsFrom(""), c.logs);
    }
    // Checked once after all the cases: no failed list read touched the caller's list, and no
    // refused SetData changed the document, which still holds x and y.
    EXPECT_EQ(values, std::vector<std::string>{"kept"});
    EXPECT_EQ(List("/a/b"), (std::vector<std::string>{"x", "y"}));
}

// The load message is followed by the parser's reason on a line of its own.
TEST(FileConfig, FailedSecondLoadLeavesNothingLoaded)
{
    // A good document comes first, so that the failed load has something to drop. If the old
    // document survived, /a/b would still answer below.
    ASSERT_TRUE(Config().load(Fixture("pair.xml")));
    const struct
    {
        std::string path;
        std::string reason;
    } failures[] = {
        {Fixture("broken.xml"), "C_FileConfig: XPath error: line 2: Premature end of data in tag a line 1\n"},
        {Fixture("missing.xml"),
         "C_FileConfig: XPath error: failed to load external entity \"" + Fixture("missing.xml") + "\"\n"},
    };
    for (const auto& broken : failures)
    {
        auto channel = CapturingChannel::Install();
        EXPECT_FALSE(Config().load(broken.path));
        EXPECT_EQ(channel->TextsFrom(""),
                  (std::vector<std::string>{"C_FileConfig: XPath error: Unable to parse file !!\n", broken.reason}));

        // Removes the two load messages, so that the final check for an empty log covers just the
        // calls made with nothing loaded.
        channel->Clear();
        std::string text = "kept";
        // With no document the outputs stay as they were, even the numbers, which a wrong result
        // type would have set to 0.
        int integer = 5;
        double number = 5;
        bool flag = true;
        std::vector<std::string> values{"kept"};
        EXPECT_FALSE(Config().GetData("/a/b", text));
        EXPECT_FALSE(Config().GetANSIData("/a/b", text));
        EXPECT_FALSE(Config().GetIntData("count(/a/b)", integer));
        EXPECT_FALSE(Config().GetDoubleData("count(/a/b)", number));
        EXPECT_FALSE(Config().GetBoolData("/a/b", flag));
        EXPECT_FALSE(Config().GetStringVectorData("/a/b", values));
        EXPECT_FALSE(Config().GetANSIStringVectorData("/a/b", values));
        EXPECT_FALSE(Config().GetCount("/a/b", integer));
        EXPECT_FALSE(Config().SetData("/a/b[1]", "v"));
        EXPECT_FALSE(Config().SetANSIData("/a/b[1]", "v"));
        TempDir dir;
        // With nothing loaded a dump fails before it creates anything: the directory must stay
        // empty, without a target file or a temporary.
        EXPECT_FALSE(Config().Dump(dir.File("out.xml")));
        EXPECT_TRUE(dir.Entries().empty());
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(integer, 5);
        EXPECT_EQ(number, 5);
        EXPECT_TRUE(flag);
        EXPECT_EQ(values, std::vector<std::string>{"kept"});
        // The false return is the sole sign of a call made without a document; none of the calls
        // above logs a line.
        EXPECT_TRUE(channel->Lines().empty());
    }
}

// Expressions are compiled once and kept (a bounded number of them): they
// answer for the document loaded now, also after many others came between
// and after a failed one was asked for again.
TEST(FileConfig, RepeatedExpressionsAnswerForTheCurrentDocument)
{
    TempDir dir;
    const std::string path = dir.File("many.xml");
    std::string document = "<r>";
    // Each element's text is twice its id, so id 7 must read 14. An answer from another element,
    // or from an expression kept under the wrong key, would give another number.
    for (int i = 0; i < 300; ++i)
        document += "<v id='" + std::to_string(i) + "'>" + std::to_string(i * 2) + "</v>";
    config_test::WriteFile(path, document + "</r>");

    ASSERT_TRUE(Config().load(Fixture("pair.xml")));
    std::string text;
    // Gets /a/b compiled while pair.xml is loaded. The same expression is then asked of a document
    // without that element, and again after pair.xml is back.
    ASSERT_TRUE(Config().GetData("/a/b", text));
    EXPECT_EQ(text, "x");
    ASSERT_TRUE(Config().load(path));
    EXPECT_FALSE(Config().GetData("/a/b", text)) << "compiled on the former document";
    // The first round brings 300 different expressions, and the second asks for each of them
    // again, whether it was kept or dropped in the meantime. Both must give the same answers.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
        {
            int value = -1;
            ASSERT_TRUE(Config().GetIntData("/r/v[@id='" + std::to_string(i) + "']", value)) << i;
            EXPECT_EQ(value, i * 2);
        }
    ASSERT_TRUE(Config().load(Fixture("pair.xml")));
    EXPECT_TRUE(Config().GetData("/a/b", text));
    EXPECT_EQ(text, "x");

    auto channel = CapturingChannel::Install();
    EXPECT_FALSE(Config().GetData("/a/[", text));
    // Asking again for an expression that does not compile must log the same code and reason as
    // the first time, so the pair of lines is expected twice.
    EXPECT_FALSE(Config().GetData("/a/[", text));
    const std::string message =
        "GetData: XPath error: Unable to eval xpath expression: " + std::to_string(XML_XPATH_EXPR_ERROR) + "\n";
    const std::string reason = "GetData: XPath error: Invalid expression\n";
    EXPECT_EQ(channel->Texts(), (std::vector<std::string>{message, reason, message, reason}));
}

// A list holds each node's XPath string value, whatever kind of node it is.
TEST(FileConfig, ListsGiveTheStringValueOfEveryKindOfNode)
{
    TempDir dir;
    const std::string path = dir.File("kinds.xml");
    // One element for each kind of content: plain text with an attribute, mixed content with an
    // empty attribute, an empty element, a CDATA section, and text split by a comment.
    config_test::WriteFile(path, "<r><t a='one'>text</t><m b=''>a<i>b</i>c</m><e/><c><![CDATA[<raw>]]></c>"
                                 "<w>x<!--note-->y</w><!--top--></r>");
    ASSERT_TRUE(Config().load(path));
    struct Case
    {
        const char* xpath;
        std::vector<std::string> values;
    };
    // An element's string value joins all the text below it, so m gives "abc", and leaves comments
    // out, so w gives "xy". An empty element or attribute still has its entry, an empty string.
    // The text() list lacks "b", which is a child of i and not of m, and gives "x" and "y" apart
    // because the comment separates them into two nodes.
    const Case cases[] = {
        {"/r/*", {"text", "abc", "", "<raw>", "xy"}},
        {"/r/*/@*", {"one", ""}},
        {"/r/*/text()", {"text", "a", "c", "<raw>", "x", "y"}},
        {"//comment()", {"note", "top"}},
        {"/r", {"textabc<raw>xy"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.xpath), c.values) << c.xpath;
}

TEST(FileConfig, SetDataChangesMemoryUntilDump)
{
    TempDir dir;
    const std::string path = dir.File("pair.xml");
    // Works on a copy, because the dump below writes to the loaded path and would otherwise change
    // the fixture.
    config_test::WriteFile(path, ReadFile(Fixture("pair.xml")));
#if defined(_WIN32)
    // Hidden, not read-only: a file the caller may not write is not written.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
#else
    // A new file usually gets 0644, so 0640 shows whether the dump carries the mode over to the
    // file it writes.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
#endif
    const std::string before = ReadFile(path);
    ASSERT_TRUE(Config().load(path));

    // Markup characters are kept as text, in elements and attributes.
    EXPECT_TRUE(Config().SetData("/a/b[2]", "R&D <x> \"q\""));
    // An empty value empties the element without removing it: after the reload the list still has
    // two entries, the first an empty string.
    EXPECT_TRUE(Config().SetData("/a/b[1]", ""));
    std::string text;
    EXPECT_TRUE(Config().GetData("/a/b[2]", text));
    EXPECT_EQ(text, "R&D <x> \"q\"");
    // The changes can be read back at once, but the file keeps its old bytes until the dump.
    EXPECT_EQ(ReadFile(path), before);

    EXPECT_TRUE(Config().Dump(path));
    // The replaced file keeps its mode, or on Windows its attributes.
#if defined(_WIN32)
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
#else
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions, to compare with the 0640 set
    // before.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
#endif
    // The dump must leave nothing beside the file, such as a temporary.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pair.xml"});
    const std::string written = ReadFile(path);
    // In element text the ampersand and the angle brackets are escaped while the quotes stay as
    // they are. The line break and the two blanks check that the output is indented.
    EXPECT_NE(written.find("\n  <b>R&amp;D &lt;x&gt; \"q\"</b>\n"), std::string::npos) << written;

    ASSERT_TRUE(Config().load(path));
    EXPECT_EQ(List("/a/b"), (std::vector<std::string>{"", "R&D <x> \"q\""}));
    // Setting the text node has the same effect as setting its element, so the element then reads
    // as the new text.
    EXPECT_TRUE(Config().SetData("/a/b[2]/text()", "plain"));
    EXPECT_TRUE(Config().GetData("/a/b[2]", text));
    EXPECT_EQ(text, "plain");
}

// A document that declares text once and references it many times stands
// for far more than its size; what XPath reads of it is built in memory.
// Such a file loads while its references expand its text to no more than
// ten times its size and 1 MiB; a refusal gives the reason on the line
// after the load message (the nesting libxml2 refuses itself).
TEST(FileConfig, EntityReferencesExpandWithinABound)
{
    TempDir dir;
    for (const auto& c : config_test::EntityDocuments())
    {
        const std::string path = dir.File("entities.xml");
        config_test::WriteFile(path, c.text);
        auto channel = CapturingChannel::Install();
        EXPECT_EQ(Config().load(path), c.loads) << c.name;
        std::string text;
        if (c.loads)
        {
            EXPECT_TRUE(Config().GetData("/r", text)) << c.name;
            // Three references of 5000 characters each: the text read is the expanded one, 15000
            // characters long.
            EXPECT_EQ(text, config_test::Repeated(config_test::EntityText(), 3)) << c.name;
            continue;
        }
        // The limit is the sum of both parts. The "in text" document has 8036 bytes, so its limit
        // is 80360 + 1048576 = 1128936 bytes, while its 1000 references stand for 5000000. The
        // document within the bound has 5045 bytes and expands to 15000.
        const std::string reason =
            std::string(c.name) == "nested"
                ? "line 1: Detected an entity reference loop"
                : "entity references expand the text beyond " + std::to_string(10 * c.text.size() + (1 << 20)) +
                      " bytes, ten times the file's size and 1 MiB";
        EXPECT_EQ(channel->TextsFrom(""),
                  (std::vector<std::string>{"C_FileConfig: XPath error: Unable to parse file !!\n",
                                            "C_FileConfig: XPath error: " + reason + "\n"}))
            << c.name;
        // A refused document is not kept in part: nothing is loaded, so even its root element
        // cannot be read.
        EXPECT_FALSE(Config().GetData("/r", text)) << c.name;
    }
}

namespace {

// libxml2's process-wide settings and error handlers, as a host may rely
// on them.
struct LibXmlSettings
{
    // The initializers read libxml2's globals when an object is made, so declaring one takes a
    // snapshot of that moment.
    int keepBlanks = xmlKeepBlanksDefaultValue;
    int substituteEntities = xmlSubstituteEntitiesDefaultValue;
    int lineNumbers = xmlLineNumbersDefaultValue;
    int indentTree = xmlIndentTreeOutput;
    int loadExternalDtd = xmlLoadExtDtdDefaultValue;
    int pedantic = xmlPedanticParserDefaultValue;
    int validate = xmlDoValidityCheckingDefaultValue;
    int warnings = xmlGetWarningsDefaultValue;
    xmlGenericErrorFunc generic = xmlGenericError;
    // Each handler is recorded with its context, since the same function with another context
    // would also be a change for the host.
    void* genericContext = xmlGenericErrorContext;
    xmlStructuredErrorFunc structured = xmlStructuredError;
    void* structuredContext = xmlStructuredErrorContext;

    // Compares field by field, so a setting added to the struct must be added here too, or a
    // change to it goes unnoticed.
    bool operator==(const LibXmlSettings& o) const
    {
        return keepBlanks == o.keepBlanks && substituteEntities == o.substituteEntities &&
               lineNumbers == o.lineNumbers && indentTree == o.indentTree && loadExternalDtd == o.loadExternalDtd &&
               pedantic == o.pedantic && validate == o.validate && warnings == o.warnings && generic == o.generic &&
               genericContext == o.genericContext && structured == o.structured &&
               structuredContext == o.structuredContext;
    }
};

// Stands for the host's error handler. Its first argument is the context registered with it, here
// the address of the test's counter.
void CountMessage(void* count, xmlErrorPtr)
{
    ++*static_cast<int*>(count);
}

} // namespace

// The class drops the blank text between elements from its own parses
// only, and libxml2's messages about its parses and evaluations go to its
// log: a host's libxml2 settings and handlers stay as the host set them,
// and the host's handler hears nothing of the class.
TEST(FileConfig, LeavesProcessWideLibXmlSettingsAlone)
{
    TempDir dir;
    const std::string path = dir.File("p.xml");
    config_test::WriteFile(path, "<p><b>Hello</b> <i>world</i></p>");
    int heard = 0;
    // Installed before the snapshot, so that the snapshot holds this handler and its counter, and
    // a replacement by the class would show as a difference.
    xmlSetStructuredErrorFunc(&heard, &CountMessage);
    const LibXmlSettings before;

    auto channel = CapturingChannel::Install();
    ASSERT_TRUE(Config().load(path));
    std::string text;
    EXPECT_TRUE(Config().GetData("/p", text));
    // The blank between the two elements is gone, as the class parses without blank text. The
    // host's own parse of the same file below keeps it.
    EXPECT_EQ(text, "Helloworld");
    EXPECT_FALSE(Config().GetData("/p/[", text));
    int count = 0;
    EXPECT_FALSE(Config().GetCount("nosuch()", count));
    EXPECT_FALSE(Config().load(Fixture("broken.xml")));
    EXPECT_FALSE(Config().load(Fixture("missing.xml")));

    // Taken before the handler is removed on the next line, because that removal would itself
    // differ from the first snapshot.
    const LibXmlSettings after;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    EXPECT_TRUE(before == after);
    // The equality above would also hold if blanks had been switched off before the first
    // snapshot, so the value is checked by itself.
    EXPECT_EQ(after.keepBlanks, 1);
    EXPECT_EQ(heard, 0);
    // Four failures of two lines each, a message and libxml2's reason: two evaluations and two
    // loads. This shows that the reasons reached the class's log, while the host's handler counted
    // none.
    EXPECT_EQ(channel->TextsFrom("").size(), 8u);

    // A parse of the host's own keeps the blank text.
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, 0);
    ASSERT_NE(document, nullptr);
    // The content is a string allocated by libxml2, which the test owns and must release with
    // xmlFree, apart from the document.
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(document));
    EXPECT_STREQ(reinterpret_cast<const char*>(content), "Hello world");
    xmlFree(content);
    xmlFreeDoc(document);
}

TEST(FileConfig, AnsiRoundTrips)
{
    ASSERT_TRUE(Config().load(Fixture("values.xml")));
    struct Case
    {
        const char* xpath;
        const char* ansi;
    };
    // The ANSI reads give Windows-1252: e acute is the byte E9 and the euro sign is 80. Omega has
    // no place in that code page and comes out as a question mark, with the read still a success.
    const Case cases[] = {
        {"/values/text", "\xE9t\xE9"},
        {"/values/euro", "\x80"},
        {"/values/omega", "?"},
        {"/values/text/@lang", "fr"},
    };
    for (const Case& c : cases)
    {
        std::string value;
        EXPECT_TRUE(Config().GetANSIData(c.xpath, value));
        EXPECT_EQ(value, c.ansi) << c.xpath;
    }
    std::vector<std::string> values;
    EXPECT_TRUE(Config().GetANSIStringVectorData("/values/text | /values/euro | /values/omega | /values/text/@lang",
                                                 values));
    // Document order: the attribute comes right after its element.
    EXPECT_EQ(values, (std::vector<std::string>{"\xE9t\xE9", "fr", "\x80", "?"}));

    TempDir dir;
    // Written as Windows-1252 but stored as Unicode: after the dump and reload, the plain read
    // gives E9 as the UTF-8 bytes C3 A9 and 80 as E2 82 AC, and the ANSI read gives the bytes that
    // were set.
    EXPECT_TRUE(Config().SetANSIData("/values/word", "caf\xE9 \x80"));
    EXPECT_TRUE(Config().SetANSIData("/values/text/@lang", "\xE9"));
    // Dumped to a new file in the temporary directory, so the fixture it was loaded from stays as
    // it is.
    ASSERT_TRUE(Config().Dump(dir.File("out.xml")));
    ASSERT_TRUE(Config().load(dir.File("out.xml")));
    std::string value;
    EXPECT_TRUE(Config().GetData("/values/word", value));
    EXPECT_EQ(value, "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_TRUE(Config().GetANSIData("/values/word", value));
    EXPECT_EQ(value, "caf\xE9 \x80");
    EXPECT_TRUE(Config().GetData("/values/text/@lang", value));
    EXPECT_EQ(value, "\xC3\xA9");
}

} // namespace
