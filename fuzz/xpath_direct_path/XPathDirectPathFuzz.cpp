// SPDX-License-Identifier: BSL-1.0
// Differential: the direct walk of C_FileConfig against libxml2's own
// evaluation, on the same document parsed as the class parses it and in an
// XPath context set up as the class sets it up. For every expression that
// the walk answers, libxml2 must evaluate it without error to a node set of
// the same nodes in the same order, and the string and number values that
// the class reads from them must equal libxml2's casts. An expression the
// walk declines is not compared (libxml2 answers it in the class).
//
// Input: a first byte; when it is even, the rest drives a generator of
// documents and expressions (of the walk's forms, of forms near them, and
// broken ones); when odd, the rest is the expression, a line feed, then the
// document.
#include "config/XPathDirectPath.h"
#include "config/XPathNodeValue.h"
#include "config/XmlErrorCollector.h"
#include "config/XmlFileParser.h"

#include "common/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_sPath;

// How the inputs went, printed at exit.
struct Tally
{
    unsigned long long documents = 0;
    unsigned long long answered = 0;
    unsigned long long answeredNonEmpty = 0;
    unsigned long long declined = 0;
    unsigned long long declinedLibxml2Failed = 0;
} g_tally;

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

template <std::size_t N>
const char* Pick(FuzzedDataProvider& input, const char* const (&choices)[N])
{
    return choices[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

// Names and values: a few common ones, so that expressions often meet the
// nodes of the document, and rarer ones.
const char* const kCommonNames[] = {"a", "b", "c"};
const char* const kElementNames[] = {"a", "b", "item", "name", "text", "last", "child", "x-1", "_y", "p:a", "q:b"};
const char* const kCommonAttributeNames[] = {"id", "k"};
const char* const kAttributeNames[] = {"id", "n", "p:id", "xml:lang", "text"};
const char* const kCommonValues[] = {"1", "2", "x"};
const char* const kAttributeValues[] = {"", "10", "a b", "&t;", "&amp;", "&#49;", "&a;", "1&a;", "&#x20;2", "1&t;"};
const char* const kNamespaces[] = {" xmlns='u'", " xmlns:p='v'", " xmlns=''", " xmlns:q='u'", " xmlns:p=''"};
const char* const kTexts[] = {"x", "1", " 2.5 ", "-3", "1e2", "abc", "&amp;", "&t;", "&e;", "&a;", "&#x31;", "\t", "7&t;", ""};
const char* const kOthers[] = {"<![CDATA[7]]>", "<![CDATA[]]>", "<!--c-->", "<?pi d?>", " ", "\n  "};
const char* const kDoctypes[] = {
    "",
    "<!DOCTYPE a [<!ENTITY t 'tx'><!ENTITY a '1'><!ENTITY e '<b id=\"1\">in</b>'>]>",
    "<!DOCTYPE a [<!ENTITY t ''><!ENTITY a '&t;2'><!ENTITY e 'e&t;'><!ATTLIST b id CDATA '9'>]>",
    "<!DOCTYPE a SYSTEM 'none.dtd'>",
};

const char* ElementName(FuzzedDataProvider& input)
{
    return input.ConsumeIntegralInRange(0, 3) != 3 ? Pick(input, kCommonNames) : Pick(input, kElementNames);
}

const char* AttributeName(FuzzedDataProvider& input)
{
    return input.ConsumeIntegralInRange(0, 3) != 3 ? Pick(input, kCommonAttributeNames) : Pick(input, kAttributeNames);
}

const char* AttributeValue(FuzzedDataProvider& input)
{
    return !input.ConsumeBool() ? Pick(input, kCommonValues) : Pick(input, kAttributeValues);
}

void Blanks(FuzzedDataProvider& input, std::string& out)
{
    static const char* const blanks[] = {"", "", "", "", " ", "\t", "\n", "\r", "  "};
    out += Pick(input, blanks);
}

// The element names on the way from the root to each element generated, so
// that expressions can follow the document.
using Paths = std::vector<std::vector<std::string>>;

// An element at the end of path (its own name not yet in it). Its children
// now and then share one name, so that positions count.
void Element(FuzzedDataProvider& input, std::string& out, std::vector<std::string>& path, Paths& paths,
             const char* sharedName = nullptr)
{
    const std::string name = sharedName ? sharedName : ElementName(input);
    path.push_back(name);
    paths.push_back(path);
    const std::size_t depth = path.size();
    out += "<" + name;
    const int attributes = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < attributes; ++i)
        out += std::string(" ") + AttributeName(input) + "='" + AttributeValue(input) + "'";
    if (input.ConsumeIntegralInRange(0, 5) == 5)
        out += Pick(input, kNamespaces);
    const int children = depth < 5 ? input.ConsumeIntegralInRange(0, 4) : 0;
    if (children == 0 && input.ConsumeBool())
        out += "/>";
    else
    {
        out += ">";
        const char* shared = input.ConsumeBool() ? ElementName(input) : nullptr;
        for (int i = 0; i < children; ++i)
        {
            switch (input.ConsumeIntegralInRange(0, 4))
            {
            case 0: out += Pick(input, kTexts); break;
            case 1: out += Pick(input, kOthers); break;
            default: Element(input, out, path, paths, shared); break;
            }
        }
        out += "</" + name + ">";
    }
    path.pop_back();
}

std::string Document(FuzzedDataProvider& input, Paths& paths)
{
    std::string out;
    std::vector<std::string> path;
    if (input.ConsumeBool())
        out += "<?xml version='1.0'?>";
    out += Pick(input, kDoctypes);
    if (input.ConsumeIntegralInRange(0, 3) == 3)
        out += Pick(input, kOthers);
    Element(input, out, path, paths);
    return out;
}

// The inside of a predicate: mostly the walk's forms, sometimes forms near
// them that it must decline.
void PredicateBody(FuzzedDataProvider& input, std::string& out)
{
    static const char* const others[] = {
        "position()=1", "@id!='1'", "1.0", "0", "-1", "b", "@*", "'x'", "true()", "last()-1", "@id=1",
        "@p:id='1'", "@id='1' and @k='x'", "text()='x'", "1e0", "01", "2147483648", "last( 1 )", "@id=\"a b\"",
        "@id='1'][1", "name", "lastx()", "@id=$v", "@ id = '2'",
    };
    switch (input.ConsumeIntegralInRange(0, 5))
    {
    case 0:
    case 1:
        out += "@";
        Blanks(input, out);
        out += AttributeName(input);
        Blanks(input, out);
        out += "=";
        Blanks(input, out);
        {
            const char quote = input.ConsumeBool() ? '\'' : '"';
            static const char* const values[] = {"", "1", "2", "10", "x", "a b", "tx", "&", "11", "1tx", " 2", "é"};
            out += quote;
            out += !input.ConsumeBool() ? Pick(input, kCommonValues) : Pick(input, values);
            out += quote;
        }
        break;
    case 2:
        out += std::to_string(input.ConsumeIntegralInRange(1, 4));
        break;
    case 3:
        out += "last";
        Blanks(input, out);
        out += "(";
        Blanks(input, out);
        out += ")";
        break;
    default:
        out += Pick(input, others);
        break;
    }
}

// A step; name, when not null, is the name of an element of the document
// that the step may test; beyond, whether the step goes past the end of the
// document's path that the expression follows.
void Step(FuzzedDataProvider& input, std::string& out, bool last, const std::string* name, bool beyond)
{
    static const char* const others[] = {"..", ".", "node()", "comment()", "child::b", "attribute::id", "p:a", "*:a",
                                         "text ( )", "processing-instruction()", "@*", "b()", "p:*"};
    int kind = name && input.ConsumeIntegralInRange(0, 3) != 3 ? 0 : input.ConsumeIntegralInRange(0, 9);
    // Past the end of the document's path: mostly text(), an attribute or *.
    if (beyond && kind < 8)
        kind = 5 + kind % 3;
    if (kind == 0 && name)
        out += *name;
    else if (kind <= 4)
        out += ElementName(input);
    else if (kind == 5)
        out += "*";
    else if (kind == 6)
    {
        out += "text";
        Blanks(input, out);
        out += "(";
        Blanks(input, out);
        out += ")";
    }
    else if (kind == 7)
    {
        out += "@";
        Blanks(input, out);
        out += AttributeName(input);
        // Mostly the last step, as the walk takes it.
        if (last || input.ConsumeBool())
            return;
    }
    else
        out += Pick(input, others);
    const int predicates = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, 3) : 0;
    for (int i = 0; i < predicates; ++i)
    {
        Blanks(input, out);
        out += "[";
        Blanks(input, out);
        PredicateBody(input, out);
        Blanks(input, out);
        out += "]";
    }
}

// An expression, mostly along a path of the document.
std::string Expression(FuzzedDataProvider& input, const Paths& paths)
{
    const std::vector<std::string>& path = paths[input.ConsumeIntegralInRange<std::size_t>(0, paths.size() - 1)];
    const bool follows = input.ConsumeIntegralInRange(0, 3) != 3;
    std::string out;
    Blanks(input, out);
    out += input.ConsumeIntegralInRange(0, 15) == 15 ? "//" : "/";
    const int steps = follows ? static_cast<int>(path.size()) + input.ConsumeIntegralInRange(0, 2)
                              : input.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < steps; ++i)
    {
        const std::string* name = follows && i < static_cast<int>(path.size()) ? &path[static_cast<std::size_t>(i)]
                                                                               : nullptr;
        if (i > 0)
        {
            Blanks(input, out);
            out += input.ConsumeIntegralInRange(0, 15) == 15 ? "//" : "/";
        }
        Blanks(input, out);
        Step(input, out, i + 1 == steps, name, follows && !name);
    }
    Blanks(input, out);
    // Now and then broken: a character put in, or the end cut off.
    // "" stands for a NUL.
    static const char* const inserts[] = {"/", "[", "]", "(", ")", "@", "*", ":", "|", ".", " ", "'", "\"", "=",
                                          "\xC3\xA9", "", "\x01", "$", "or", " and ", "-"};
    switch (input.ConsumeIntegralInRange(0, 7))
    {
    case 6:
    {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, out.size());
        const char* insert = Pick(input, inserts);
        out.insert(at, *insert ? std::string(insert) : std::string(1, '\0'));
        break;
    }
    case 7:
        out.resize(input.ConsumeIntegralInRange<std::size_t>(0, out.size()));
        break;
    default:
        break;
    }
    return out;
}

bool SameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string TakeString(xmlChar* text)
{
    if (!text)
        velcore_fuzz::Finding("libxml2 gave no string");
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// Compares the walk's answer for xpath with libxml2's, in an XPath context
// of the document set up as the class sets it up.
void Compare(xmlDoc& document, const std::string& xpath)
{
    velcore::XPathDirectPath direct;
    const std::vector<xmlNode*>* selected = direct.Select(xpath, document);

    velcore::XmlErrorCollector errors;
    xmlXPathContext* context = xmlXPathNewContext(&document);
    if (!context)
        return;
    xmlXPathContextSetCache(context, 1, -1, 0);
    errors.ListenTo(*context);
    errors.Clear();
    xmlXPathCompExpr* compiled = xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(xpath.c_str()));
    xmlXPathObject* result = compiled ? xmlXPathCompiledEval(compiled, context) : nullptr;
    const bool failed = !result || errors.Failed();

    if (!selected)
    {
        ++g_tally.declined;
        g_tally.declinedLibxml2Failed += failed ? 1 : 0;
    }
    else
    {
        ++g_tally.answered;
        if (failed)
            velcore_fuzz::Finding("the walk answers an expression that libxml2 fails on");
        if (result->type != XPATH_NODESET)
            velcore_fuzz::Finding("the walk answers an expression that is no node set");
        const int count = result->nodesetval ? result->nodesetval->nodeNr : 0;
        if (static_cast<std::size_t>(count) != selected->size())
            velcore_fuzz::Finding("the walk selects another number of nodes");
        for (int i = 0; i < count; ++i)
            if (result->nodesetval->nodeTab[i] != (*selected)[static_cast<std::size_t>(i)])
                velcore_fuzz::Finding("the walk selects other nodes or another order");
        g_tally.answeredNonEmpty += count > 0 ? 1 : 0;

        // What GetData, GetIntData and GetStringVectorData read.
        double number = std::nan("");
        if (count > 0)
        {
            std::string first;
            if (!velcore::XPathStringValue(*selected->front(), first) ||
                first != TakeString(xmlXPathCastToString(result)))
                velcore_fuzz::Finding("the first node's string value differs");
            if (!velcore::XPathNumberValue(*selected->front(), number))
                velcore_fuzz::Finding("the first node has no number value");
        }
        if (!SameNumber(number, xmlXPathCastToNumber(result)))
            velcore_fuzz::Finding("the number value differs");
        std::string text;
        for (xmlNode* node : *selected)
            if (!velcore::XPathStringValue(*node, text) || text != TakeString(xmlXPathCastNodeToString(node)))
                velcore_fuzz::Finding("a node's string value differs");
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeCompExpr(compiled);
    xmlXPathFreeContext(context);
}

void PrintTally()
{
    std::fprintf(stderr,
                 "xpath_direct_path: %llu documents; expressions answered by the walk %llu (%llu of them non-empty), "
                 "declined %llu (%llu of them failing in libxml2)\n",
                 g_tally.documents, g_tally.answered, g_tally.answeredNonEmpty, g_tally.declined,
                 g_tally.declinedLibxml2Failed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlSetGenericErrorFunc(nullptr, Silent);
    xmlSetStructuredErrorFunc(nullptr, SilentStructured);
    g_sPath = velcore_fuzz::ScratchFile("xpath_direct_path", ".xml");
    std::atexit(PrintTally);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> expressions;
    std::string document;
    if (data[0] & 1)
    {
        const auto [xpath, rest] = velcore_fuzz::SplitFirstLine(data + 1, size - 1);
        expressions.push_back(xpath);
        document = rest;
    }
    else
    {
        // The document from one half, the expressions from the other, so
        // that a long document leaves choices for the expressions.
        const std::size_t half = (size - 1) / 2;
        FuzzedDataProvider documentInput(data + 1, half);
        FuzzedDataProvider expressionInput(data + 1 + half, size - 1 - half);
        Paths paths;
        document = Document(documentInput, paths);
        const int count = expressionInput.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < count; ++i)
            expressions.push_back(Expression(expressionInput, paths));
    }
    std::ofstream(g_sPath, std::ios::binary | std::ios::trunc) << document;
    velcore::XmlErrorCollector errors;
    xmlDoc* parsed = velcore::ParseXmlFile(g_sPath, XML_PARSE_NOBLANKS, errors);
    if (!parsed)
        return 0;
    ++g_tally.documents;
    for (const std::string& xpath : expressions)
        Compare(*parsed, xpath);
    xmlFreeDoc(parsed);
    return 0;
}
