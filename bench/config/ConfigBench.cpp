// SPDX-License-Identifier: BSL-1.0
// C_FileConfig reads against libxml2 answering the same XPath on the same
// configuration (a few thousand nodes), in the same run, the outputs
// checked equal first. Two anchors:
// - libxml2 as the class calls it: xmlXPathEvalExpression on each call;
// - libxml2 at its best: the expression compiled once (xmlXPathCompile,
//   xmlXPathCompiledEval) and the context's XPath object cache on.
// Rounds alternate the three sides.
#include <velcore/C_FileConfig.h>

#include "Interleaved.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kItems = 1000; // 1000 items of 3 elements and 2 attributes each
const char* const kTextPath = "/config/items/item[@id='700']/name";
const char* const kNumberPath = "/config/items/item[@id='700']/value";
const char* const kListPath = "/config/items/item/name";

std::string WriteConfiguration()
{
    const std::string path = "/tmp/config_bench." + std::to_string(getpid()) + ".xml";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><items>\n";
    for (int i = 0; i < kItems; ++i)
        out << "  <item id='" << i << "' kind='k" << i % 7 << "'><name>item " << i << "</name><value>" << i * 3
            << ".5</value><note>n</note></item>\n";
    out << "</items></config>\n";
    return path;
}

const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// A document of the anchors with its context; at its best, the context
// caches XPath objects and the expressions are compiled once.
class Anchor
{
public:
    Anchor(const std::string& path, bool best)
        : m_pDocument(xmlParseFile(path.c_str())), m_pContext(xmlXPathNewContext(m_pDocument))
    {
        if (best)
        {
            xmlXPathContextSetCache(m_pContext, 1, -1, 0);
            for (const char* xpath : {kTextPath, kNumberPath, kListPath})
                m_vCompiled.push_back(xmlXPathCompile(Xml(xpath)));
        }
    }
    ~Anchor()
    {
        for (xmlXPathCompExpr* compiled : m_vCompiled)
            xmlXPathFreeCompExpr(compiled);
        xmlXPathFreeContext(m_pContext);
        xmlFreeDoc(m_pDocument);
    }
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    xmlXPathObject* Evaluate(int which, const char* xpath) const
    {
        return m_vCompiled.empty() ? xmlXPathEvalExpression(Xml(xpath), m_pContext)
                                   : xmlXPathCompiledEval(m_vCompiled[which], m_pContext);
    }

    bool GetData(std::string& value) const
    {
        xmlXPathObject* result = Evaluate(0, kTextPath);
        const bool found = result && result->type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result->nodesetval);
        if (found)
        {
            xmlChar* text = xmlXPathCastToString(result);
            value = reinterpret_cast<const char*>(text);
            xmlFree(text);
        }
        xmlXPathFreeObject(result);
        return found;
    }

    bool GetIntData(int& value) const
    {
        xmlXPathObject* result = Evaluate(1, kNumberPath);
        const double number = result ? xmlXPathCastToNumber(result) : xmlXPathNAN;
        xmlXPathFreeObject(result);
        if (!(number > -2147483649.0 && number < 2147483648.0))
            return false;
        value = static_cast<int>(number);
        return true;
    }

    bool GetStringVectorData(std::vector<std::string>& values) const
    {
        xmlXPathObject* result = Evaluate(2, kListPath);
        const bool nodes = result && result->type == XPATH_NODESET && result->nodesetval;
        if (nodes)
        {
            values.clear();
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            {
                if (!result->nodesetval->nodeTab[i])
                    continue;
                if (xmlChar* text = xmlXPathCastNodeToString(result->nodesetval->nodeTab[i]))
                {
                    values.emplace_back(reinterpret_cast<const char*>(text));
                    xmlFree(text);
                }
            }
        }
        xmlXPathFreeObject(result);
        return nodes;
    }

private:
    xmlDoc* m_pDocument;
    xmlXPathContext* m_pContext;
    std::vector<xmlXPathCompExpr*> m_vCompiled;
};

const Anchor* g_pRaw = nullptr;
const Anchor* g_pBest = nullptr;

template <class Read>
void Measure(benchmark::State& state, Read read)
{
    for (auto _ : state)
        if (!read())
            state.SkipWithError("the read failed");
}

// Every side gives the same values.
void CheckOutputs()
{
    C_FileConfig& config = C_FileConfig::GetInstance();
    std::string text[3];
    velbench::CheckSame(config.GetData(kTextPath, text[0]) && g_pRaw->GetData(text[1]) && g_pBest->GetData(text[2]) &&
                            text[0] == "item 700" && text[1] == text[0] && text[2] == text[0],
                        "GetData");
    int number[3] = {0, 1, 2};
    velbench::CheckSame(config.GetIntData(kNumberPath, number[0]) && g_pRaw->GetIntData(number[1]) &&
                            g_pBest->GetIntData(number[2]) && number[0] == 2100 && number[1] == number[0] &&
                            number[2] == number[0],
                        "GetIntData");
    std::vector<std::string> list[3];
    velbench::CheckSame(config.GetStringVectorData(kListPath, list[0]) && g_pRaw->GetStringVectorData(list[1]) &&
                            g_pBest->GetStringVectorData(list[2]) && list[0].size() == kItems && list[1] == list[0] &&
                            list[2] == list[0],
                        "GetStringVectorData");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = velbench::TakeRounds(argc, argv);
    const std::string path = WriteConfiguration();
    if (!C_FileConfig::GetInstance().load(path))
        return 1;
    const Anchor raw(path, false);
    const Anchor best(path, true);
    std::remove(path.c_str());
    g_pRaw = &raw;
    g_pBest = &best;
    CheckOutputs();

    C_FileConfig& config = C_FileConfig::GetInstance();
    std::string text;
    int number = 0;
    std::vector<std::string> list;
    const auto setup = [](benchmark::internal::Benchmark* b) { b->MinTime(0.1); };
    velbench::Comparisons comparisons;
    comparisons.Add("GetData",
                    {{"C_FileConfig", [&](benchmark::State& s) { Measure(s, [&] { return config.GetData(kTextPath, text); }); }},
                     {"libxml2 as the class calls it", [&](benchmark::State& s) { Measure(s, [&] { return raw.GetData(text); }); }},
                     {"libxml2 at its best", [&](benchmark::State& s) { Measure(s, [&] { return best.GetData(text); }); }}},
                    setup);
    comparisons.Add("GetIntData",
                    {{"C_FileConfig", [&](benchmark::State& s) { Measure(s, [&] { return config.GetIntData(kNumberPath, number); }); }},
                     {"libxml2 as the class calls it", [&](benchmark::State& s) { Measure(s, [&] { return raw.GetIntData(number); }); }},
                     {"libxml2 at its best", [&](benchmark::State& s) { Measure(s, [&] { return best.GetIntData(number); }); }}},
                    setup);
    comparisons.Add("GetStringVectorData",
                    {{"C_FileConfig", [&](benchmark::State& s) { Measure(s, [&] { return config.GetStringVectorData(kListPath, list); }); }},
                     {"libxml2 as the class calls it", [&](benchmark::State& s) { Measure(s, [&] { return raw.GetStringVectorData(list); }); }},
                     {"libxml2 at its best", [&](benchmark::State& s) { Measure(s, [&] { return best.GetStringVectorData(list); }); }}},
                    setup);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    comparisons.Run();
    comparisons.PrintSummary();
    return 0;
}
