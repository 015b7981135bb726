// SPDX-License-Identifier: BSL-1.0
// C_FileConfig reads against libxml2 and pugixml answering the same XPath
// on the same configuration (1000 items of 3 elements and 2 attributes
// each), in the same run, the outputs checked equal first. The lookups of
// GetData and GetIntData ask for a different item each time, in a shuffled
// order over all items, so that no cache of earlier answers helps; every
// side takes the same items in the same order. The sides:
// - libxml2 as the class called it before the direct walk, and still calls it
//   for the expressions the walk declines: xmlXPathEvalExpression of the text;
// - libxml2 at its best: one compiled expression with a variable for the
//   item ($id, given by a variable lookup), the context's XPath object
//   cache on; the list read reads each text in place, as the class does;
// - pugixml's XPath (where Debian's libpugixml-dev is installed): one
//   compiled query with a variable, the first node's text read in place,
//   the number by the query's own conversion;
// - a hand walk of the same libxml2 tree: the floor of any XPath answer.
// Rounds alternate the sides.
#include <velcore/C_FileConfig.h>

#include "Interleaved.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#if defined(VELBENCH_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kItems = 1000;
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

// The lookups every side makes, in this order: each item once, shuffled.
struct Lookup
{
    int item;
    std::string id;
    std::string textPath;   // /config/items/item[@id='N']/name
    std::string numberPath; // /config/items/item[@id='N']/value
    std::string text;       // the expected answers
    int number;
};

std::vector<Lookup> MakeLookups()
{
    std::vector<Lookup> lookups;
    for (int i = 0; i < kItems; ++i)
    {
        const std::string id = std::to_string(i);
        lookups.push_back({i, id, "/config/items/item[@id='" + id + "']/name",
                           "/config/items/item[@id='" + id + "']/value", "item " + id, i * 3});
    }
    std::shuffle(lookups.begin(), lookups.end(), std::mt19937(20240521));
    return lookups;
}

// Steps through the lookups, one a call, round and round.
class Cycle
{
public:
    explicit Cycle(const std::vector<Lookup>& lookups) : m_rLookups(lookups) {}
    const Lookup& Next()
    {
        const Lookup& lookup = m_rLookups[m_uiAt];
        m_uiAt = m_uiAt + 1 == m_rLookups.size() ? 0 : m_uiAt + 1;
        return lookup;
    }

private:
    const std::vector<Lookup>& m_rLookups;
    std::size_t m_uiAt = 0;
};

const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool ToInt(double number, int& value)
{
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return false;
    value = static_cast<int>(number);
    return true;
}

// The text of node in place where it has one text child, else libxml2's
// string value.
void ReadText(xmlNode* node, std::string& text)
{
    const xmlNode* only = node->children && node->children == node->last ? node->children : nullptr;
    if (only && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE) && only->content)
    {
        text.assign(reinterpret_cast<const char*>(only->content));
        return;
    }
    xmlChar* copy = xmlXPathCastNodeToString(node);
    text.assign(reinterpret_cast<const char*>(copy));
    xmlFree(copy);
}

// A document of the libxml2 sides with its context; at its best, the
// context caches XPath objects, the expressions are compiled once and the
// item comes in through the variable $id.
class Libxml2Side
{
public:
    Libxml2Side(const std::string& path, bool best)
        : m_pDocument(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOBLANKS)),
          m_pContext(xmlXPathNewContext(m_pDocument))
    {
        if (!best)
            return;
        xmlXPathContextSetCache(m_pContext, 1, -1, 0);
        xmlXPathRegisterVariableLookup(m_pContext, &Libxml2Side::Variable, this);
        m_pText = xmlXPathCtxtCompile(m_pContext, Xml("/config/items/item[@id=$id]/name"));
        m_pNumber = xmlXPathCtxtCompile(m_pContext, Xml("/config/items/item[@id=$id]/value"));
        m_pList = xmlXPathCtxtCompile(m_pContext, Xml(kListPath));
    }
    ~Libxml2Side()
    {
        xmlXPathFreeCompExpr(m_pText);
        xmlXPathFreeCompExpr(m_pNumber);
        xmlXPathFreeCompExpr(m_pList);
        xmlXPathFreeContext(m_pContext);
        xmlFreeDoc(m_pDocument);
    }
    Libxml2Side(const Libxml2Side&) = delete;
    Libxml2Side& operator=(const Libxml2Side&) = delete;

    bool GetData(const Lookup& lookup, std::string& value)
    {
        xmlXPathObject* result = Evaluate(m_pText, lookup.textPath, lookup.id);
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

    bool GetIntData(const Lookup& lookup, int& value)
    {
        xmlXPathObject* result = Evaluate(m_pNumber, lookup.numberPath, lookup.id);
        const double number = result ? xmlXPathCastToNumber(result) : xmlXPathNAN;
        xmlXPathFreeObject(result);
        return ToInt(number, value);
    }

    bool GetStringVectorData(std::vector<std::string>& values)
    {
        xmlXPathObject* result = Evaluate(m_pList, kListPath, std::string());
        const bool nodes = result && result->type == XPATH_NODESET && result->nodesetval;
        if (nodes)
        {
            values.resize(static_cast<std::size_t>(result->nodesetval->nodeNr));
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            {
                xmlNode* node = result->nodesetval->nodeTab[i];
                // As the class called it: a copy of every text.
                if (!m_pList)
                {
                    xmlChar* text = xmlXPathCastNodeToString(node);
                    values[static_cast<std::size_t>(i)] = reinterpret_cast<const char*>(text);
                    xmlFree(text);
                }
                else
                    ReadText(node, values[static_cast<std::size_t>(i)]);
            }
        }
        xmlXPathFreeObject(result);
        return nodes;
    }

private:
    xmlXPathObject* Evaluate(xmlXPathCompExpr* compiled, const std::string& xpath, const std::string& id)
    {
        if (!compiled)
            return xmlXPathEvalExpression(Xml(xpath.c_str()), m_pContext);
        m_pId = &id;
        xmlXPathObject* result = xmlXPathCompiledEval(compiled, m_pContext);
        m_pId = nullptr;
        return result;
    }

    // $id: the item of the lookup under way; libxml2 frees the object.
    static xmlXPathObject* Variable(void* side, const xmlChar* name, const xmlChar*)
    {
        const auto* self = static_cast<Libxml2Side*>(side);
        if (!self->m_pId || !xmlStrEqual(name, Xml("id")))
            return nullptr;
        return xmlXPathNewCString(self->m_pId->c_str());
    }

    xmlDoc* m_pDocument;
    xmlXPathContext* m_pContext;
    xmlXPathCompExpr* m_pText = nullptr;
    xmlXPathCompExpr* m_pNumber = nullptr;
    xmlXPathCompExpr* m_pList = nullptr;
    const std::string* m_pId = nullptr;
};

// The same answers by walking the libxml2 tree by hand: the floor.
class HandWalk
{
public:
    explicit HandWalk(const std::string& path) : m_pDocument(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOBLANKS)) {}
    ~HandWalk() { xmlFreeDoc(m_pDocument); }
    HandWalk(const HandWalk&) = delete;
    HandWalk& operator=(const HandWalk&) = delete;

    bool GetData(const Lookup& lookup, std::string& value) const
    {
        const xmlChar* text = ItemChildText(lookup.id, "name");
        if (!text)
            return false;
        value.assign(reinterpret_cast<const char*>(text));
        return true;
    }

    bool GetIntData(const Lookup& lookup, int& value) const
    {
        const xmlChar* text = ItemChildText(lookup.id, "value");
        return text && ToInt(xmlXPathCastStringToNumber(text), value);
    }

    bool GetStringVectorData(std::vector<std::string>& values) const
    {
        const xmlNode* items = Child(xmlDocGetRootElement(m_pDocument), "items");
        if (!items)
            return false;
        std::size_t count = 0;
        for (const xmlNode* item = items->children; item; item = item->next)
            if (IsElement(*item, "item"))
                for (const xmlNode* name = item->children; name; name = name->next)
                    if (IsElement(*name, "name") && name->children)
                    {
                        if (values.size() <= count)
                            values.emplace_back();
                        values[count++].assign(reinterpret_cast<const char*>(name->children->content));
                    }
        values.resize(count);
        return true;
    }

private:
    static bool IsElement(const xmlNode& node, const char* name)
    {
        return node.type == XML_ELEMENT_NODE && !node.ns && std::strcmp(reinterpret_cast<const char*>(node.name), name) == 0;
    }

    static const xmlNode* Child(const xmlNode* parent, const char* name)
    {
        for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
            if (IsElement(*child, name))
                return child;
        return nullptr;
    }

    static bool HasId(const xmlNode& item, const std::string& id)
    {
        for (const xmlAttr* attribute = item.properties; attribute; attribute = attribute->next)
            if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "id") == 0 && !attribute->ns &&
                attribute->children &&
                std::strcmp(reinterpret_cast<const char*>(attribute->children->content), id.c_str()) == 0)
                return true;
        return false;
    }

    // The text of the first child named child of the first item with id.
    const xmlChar* ItemChildText(const std::string& id, const char* child) const
    {
        const xmlNode* items = Child(Child(reinterpret_cast<const xmlNode*>(m_pDocument), "config"), "items");
        for (const xmlNode* item = items ? items->children : nullptr; item; item = item->next)
            if (IsElement(*item, "item") && HasId(*item, id))
            {
                const xmlNode* found = Child(item, child);
                return found && found->children ? found->children->content : nullptr;
            }
        return nullptr;
    }

    xmlDoc* m_pDocument;
};

#if defined(VELBENCH_HAVE_PUGIXML)
// pugixml's XPath at its best: the queries compiled once, the item given
// through a variable.
class PugixmlSide
{
public:
    explicit PugixmlSide(const std::string& path)
        : m_bLoaded(m_document.load_file(path.c_str())), m_pId(m_variables.add("id", pugi::xpath_type_string)),
          m_text("/config/items/item[@id=$id]/name", &m_variables),
          m_number("/config/items/item[@id=$id]/value", &m_variables), m_list(kListPath)
    {
    }

    bool Loaded() const { return m_bLoaded && m_pId; }

    bool GetData(const Lookup& lookup, std::string& value)
    {
        m_pId->set(lookup.id.c_str());
        const pugi::xpath_node found = m_text.evaluate_node(m_document);
        if (!found)
            return false;
        value.assign(found.node().child_value());
        return true;
    }

    bool GetIntData(const Lookup& lookup, int& value)
    {
        m_pId->set(lookup.id.c_str());
        return ToInt(m_number.evaluate_number(m_document), value);
    }

    bool GetStringVectorData(std::vector<std::string>& values)
    {
        const pugi::xpath_node_set nodes = m_list.evaluate_node_set(m_document);
        values.resize(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            values[i].assign(nodes[i].node().child_value());
        return true;
    }

private:
    pugi::xml_document m_document;
    bool m_bLoaded;
    pugi::xpath_variable_set m_variables;
    pugi::xpath_variable* m_pId;
    pugi::xpath_query m_text;
    pugi::xpath_query m_number;
    pugi::xpath_query m_list;
};
#endif

template <class Read>
void Measure(benchmark::State& state, Read read)
{
    for (auto _ : state)
        if (!read())
            state.SkipWithError("the read failed");
}

// Every side gives every lookup's answer, and the same list.
template <class Side>
void CheckSide(Side& side, const std::vector<Lookup>& lookups, const std::vector<std::string>& list,
               const std::string& label)
{
    for (const Lookup& lookup : lookups)
    {
        std::string text = "unset";
        int number = -1;
        velbench::CheckSame(side.GetData(lookup, text) && text == lookup.text, "GetData, " + label + ", item " + lookup.id);
        velbench::CheckSame(side.GetIntData(lookup, number) && number == lookup.number,
                            "GetIntData, " + label + ", item " + lookup.id);
    }
    std::vector<std::string> values{"unset"};
    velbench::CheckSame(side.GetStringVectorData(values) && values == list, "GetStringVectorData, " + label);
}

// C_FileConfig seen through the sides' interface.
struct Ours
{
    C_FileConfig& config;
    bool GetData(const Lookup& lookup, std::string& value) { return config.GetData(lookup.textPath, value); }
    bool GetIntData(const Lookup& lookup, int& value) { return config.GetIntData(lookup.numberPath, value); }
    bool GetStringVectorData(std::vector<std::string>& values) { return config.GetStringVectorData(kListPath, values); }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = velbench::TakeRounds(argc, argv);
    const std::string path = WriteConfiguration();
    C_FileConfig& config = C_FileConfig::GetInstance();
    if (!config.load(path))
        return 1;
    Ours ours{config};
    Libxml2Side raw(path, false);
    Libxml2Side best(path, true);
    HandWalk walk(path);
#if defined(VELBENCH_HAVE_PUGIXML)
    PugixmlSide pugixml(path);
    if (!pugixml.Loaded())
        return 1;
#endif
    std::remove(path.c_str());

    const std::vector<Lookup> lookups = MakeLookups();
    std::vector<std::string> list;
    for (int i = 0; i < kItems; ++i)
        list.push_back("item " + std::to_string(i));
    CheckSide(ours, lookups, list, "C_FileConfig");
    CheckSide(raw, lookups, list, "libxml2 as the class called it");
    CheckSide(best, lookups, list, "libxml2 at its best");
#if defined(VELBENCH_HAVE_PUGIXML)
    CheckSide(pugixml, lookups, list, "pugixml XPath");
#endif
    CheckSide(walk, lookups, list, "hand walk");

    // Each side's body steps through the lookups with a cycle of its own.
    std::string text;
    int number = 0;
    std::vector<std::string> values;
    auto data = [&](auto& side) {
        return [&side, &lookups, &text](benchmark::State& s) {
            Cycle cycle(lookups);
            Measure(s, [&] { return side.GetData(cycle.Next(), text); });
        };
    };
    auto integer = [&](auto& side) {
        return [&side, &lookups, &number](benchmark::State& s) {
            Cycle cycle(lookups);
            Measure(s, [&] { return side.GetIntData(cycle.Next(), number); });
        };
    };
    auto vector = [&](auto& side) {
        return [&side, &values](benchmark::State& s) { Measure(s, [&] { return side.GetStringVectorData(values); }); };
    };
    const auto setup = [](benchmark::internal::Benchmark* b) { b->MinTime(0.1); };
    velbench::Comparisons comparisons;
    comparisons.Add("GetData",
                    {{"C_FileConfig", data(ours)},
                     {"libxml2 as the class called it", data(raw)},
                     {"libxml2 at its best", data(best)},
#if defined(VELBENCH_HAVE_PUGIXML)
                     {"pugixml XPath", data(pugixml)},
#endif
                     {"hand walk (floor)", data(walk)}},
                    setup);
    comparisons.Add("GetIntData",
                    {{"C_FileConfig", integer(ours)},
                     {"libxml2 as the class called it", integer(raw)},
                     {"libxml2 at its best", integer(best)},
#if defined(VELBENCH_HAVE_PUGIXML)
                     {"pugixml XPath", integer(pugixml)},
#endif
                     {"hand walk (floor)", integer(walk)}},
                    setup);
    comparisons.Add("GetStringVectorData",
                    {{"C_FileConfig", vector(ours)},
                     {"libxml2 as the class called it", vector(raw)},
                     {"libxml2 at its best", vector(best)},
#if defined(VELBENCH_HAVE_PUGIXML)
                     {"pugixml XPath", vector(pugixml)},
#endif
                     {"hand walk (floor)", vector(walk)}},
                    setup);
    comparisons.Register(rounds);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    comparisons.Run();
    comparisons.PrintSummary();
    return 0;
}
