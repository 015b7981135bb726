// SPDX-License-Identifier: BSL-1.0
#include "config/NodePathList.h"

#include <Poco/DOM/Attr.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>

namespace velcore {

namespace {

using Poco::XML::Node;

// A last step of the simple form: a name (or "*") and an optional
// attribute condition.
struct S_Step
{
    std::string m_sName;
    std::string m_sAttribute; // empty: none
    bool m_bHasValue = false; // "[@attr='value']" rather than "[@attr]"
    std::string m_sValue;
};

// Position of the last "/" outside brackets, or npos.
std::size_t LastSeparator(const std::string& path)
{
    std::size_t last = std::string::npos;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        const char c = path[i];
        if (quoted)
            quoted = c != '\'';
        else if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if (c == '\'' && depth > 0)
            quoted = true;
        else if (c == '/' && depth == 0)
            last = i;
    }
    return last;
}

bool IsPlainName(const std::string& text)
{
    return !text.empty() && text.find_first_of("[]@'\"=/") == std::string::npos;
}

// Parses step when it has the simple form.
bool ParseSimpleStep(const std::string& step, S_Step& parsed)
{
    const std::size_t open = step.find('[');
    parsed.m_sName = step.substr(0, open);
    if (!IsPlainName(parsed.m_sName))
        return false;
    if (open == std::string::npos)
        return true;
    // "[@attr]" or "[@attr='value']", closing the step.
    if (step.size() < open + 4 || step[open + 1] != '@' || step.back() != ']')
        return false;
    const std::string condition = step.substr(open + 2, step.size() - open - 3);
    const std::size_t equals = condition.find('=');
    parsed.m_sAttribute = condition.substr(0, equals);
    if (!IsPlainName(parsed.m_sAttribute))
        return false;
    if (equals == std::string::npos)
        return true;
    const std::string quotedValue = condition.substr(equals + 1);
    if (quotedValue.size() < 2 || quotedValue.front() != '\'' || quotedValue.back() != '\'')
        return false;
    parsed.m_sValue = quotedValue.substr(1, quotedValue.size() - 2);
    if (parsed.m_sValue.find('\'') != std::string::npos)
        return false;
    parsed.m_bHasValue = true;
    return true;
}

// The node that child contributes to the list for step, or null.
Node* Match(Node* child, const S_Step& step)
{
    if (child->nodeType() != Node::ELEMENT_NODE)
        return nullptr;
    if (step.m_sName != "*" && child->nodeName() != step.m_sName)
        return nullptr;
    if (step.m_sAttribute.empty())
        return child;
    Poco::XML::Attr* attribute = static_cast<Poco::XML::Element*>(child)->getAttributeNode(step.m_sAttribute);
    if (!attribute)
        return nullptr;
    if (!step.m_bHasValue)
        return attribute;
    return attribute->getValue() == step.m_sValue ? child : nullptr;
}

// Walks the children of context (the whole subtree, in document order,
// with descendants) without recursion, so deep documents cannot exhaust
// the stack.
void Collect(Node* context, const S_Step& step, bool descendants, std::vector<Node*>& nodes)
{
    Node* node = context->firstChild();
    while (node)
    {
        if (Node* match = Match(node, step))
            nodes.push_back(match);
        if (descendants && node->firstChild())
        {
            node = node->firstChild();
            continue;
        }
        while (node != context && !node->nextSibling())
            node = node->parentNode();
        if (node == context)
            break;
        node = node->nextSibling();
    }
}

} // namespace

std::vector<Node*> ListNodesByPath(Node& document, const std::string& path)
{
    std::vector<Node*> nodes;
    const std::size_t separator = LastSeparator(path);
    const std::size_t stepStart = separator == std::string::npos ? 0 : separator + 1;
    S_Step step;
    if (!ParseSimpleStep(path.substr(stepStart), step))
    {
        if (Node* node = document.getNodeByPath(path))
            nodes.push_back(node);
        return nodes;
    }
    // As in Node::getNodeByPath, only a leading "//" searches the subtree;
    // further on, "//" is read as "/".
    const bool descendants = separator == 1 && path[0] == '/';
    std::size_t contextLength = 0;
    if (separator != std::string::npos && !descendants)
    {
        contextLength = separator;
        while (contextLength > 0 && path[contextLength - 1] == '/')
            --contextLength;
    }
    // "///b" reads as a leading "//" before "/b", which the simple form
    // cannot express: it designates the one node getNodeByPath finds.
    if (contextLength == 0 && separator != std::string::npos && separator > 1 && path[0] == '/' && path[1] == '/')
    {
        if (Node* node = document.getNodeByPath(path))
            nodes.push_back(node);
        return nodes;
    }
    const std::string contextPath = path.substr(0, contextLength);
    Node* context = contextPath.empty() ? &document : document.getNodeByPath(contextPath);
    if (context)
        Collect(context, step, descendants, nodes);
    return nodes;
}

} // namespace velcore
