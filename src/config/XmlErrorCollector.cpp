// SPDX-License-Identifier: BSL-1.0
#include "config/XmlErrorCollector.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>

namespace velcore {

namespace {

// The thread's last libxml2 error says that memory ran out.
bool LastErrorIsOutOfMemory()
{
    // This record belongs to the thread, not to a collector, so an error left from earlier work
    // counts until Clear resets it.
    const xmlError* last = xmlGetLastError();
    return last && last->code == XML_ERR_NO_MEMORY;
}

// The text libxml2 gives an XPath error when it prints one. An XPath
// context's own error callback gets the code alone.
const char* XPathErrorText(int code)
{
    switch (code)
    {
    case XML_XPATH_NUMBER_ERROR: return "Number encoding";
    case XML_XPATH_UNFINISHED_LITERAL_ERROR: return "Unfinished literal";
    case XML_XPATH_START_LITERAL_ERROR: return "Start of literal";
    case XML_XPATH_VARIABLE_REF_ERROR: return "Expected $ for variable reference";
    case XML_XPATH_UNDEF_VARIABLE_ERROR: return "Undefined variable";
    case XML_XPATH_INVALID_PREDICATE_ERROR: return "Invalid predicate";
    case XML_XPATH_EXPR_ERROR: return "Invalid expression";
    case XML_XPATH_UNCLOSED_ERROR: return "Missing closing curly brace";
    case XML_XPATH_UNKNOWN_FUNC_ERROR: return "Unregistered function";
    case XML_XPATH_INVALID_OPERAND: return "Invalid operand";
    case XML_XPATH_INVALID_TYPE: return "Invalid type";
    case XML_XPATH_INVALID_ARITY: return "Invalid number of arguments";
    case XML_XPATH_INVALID_CTXT_SIZE: return "Invalid context size";
    case XML_XPATH_INVALID_CTXT_POSITION: return "Invalid context position";
    case XML_XPATH_MEMORY_ERROR: return "Memory allocation failed";
    case XML_XPTR_SYNTAX_ERROR: return "Syntax error";
    case XML_XPTR_RESOURCE_ERROR: return "Resource error";
    case XML_XPTR_SUB_RESOURCE_ERROR: return "Sub resource error";
    case XML_XPATH_UNDEF_PREFIX_ERROR: return "Undefined namespace prefix";
    case XML_XPATH_ENCODING_ERROR: return "Encoding error";
    case XML_XPATH_INVALID_CHAR_ERROR: return "Char out of XML range";
    default: return "";
    }
}

std::string Message(const xmlError& error)
{
    // The result is never empty, which matters because the collector takes an empty m_sError to
    // mean that no error was heard.
    std::string message = error.message ? error.message : "";
    if (message.empty() && error.domain == XML_FROM_XPATH)
        message = XPathErrorText(error.code);
    // Trailing line ends go before the empty test, so a message of nothing but blanks still gets
    // the numbered text below.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "libxml2 error " + std::to_string(error.code);
    if (error.domain != XML_FROM_XPATH && error.line > 0)
        message = "line " + std::to_string(error.line) + ": " + message;
    return message;
}

// Stands for a function the context does not know: reports it as libxml2
// does, through the context's error callback.
void UnknownFunction(xmlXPathParserContext* parser, int arguments)
{
    // The evaluator has left the call's arguments on the parser's value stack. valuePop hands over
    // ownership, so each is freed here before the error is raised.
    for (int i = 0; i < arguments; ++i)
        xmlXPathFreeObject(valuePop(parser));
    xmlXPathErr(parser, XPATH_UNKNOWN_FUNC_ERROR);
}

// The context's functions, and UnknownFunction for any other name: libxml2
// itself would print "function not found" to its process-wide handler.
xmlXPathFunction LookUpFunction(void* context, const xmlChar* name, const xmlChar* uri)
{
    // The context is its own lookup data, as ListenTo registers it, so a lookup does not depend on
    // which collector is listening.
    const auto* xpath = static_cast<const xmlXPathContext*>(context);
    // libxml2 keeps its functions in the hash as object pointers.
    void* entry = xpath->funcHash ? xmlHashLookup2(xpath->funcHash, name, uri) : nullptr;
    xmlXPathFunction known = nullptr;
    static_assert(sizeof known == sizeof entry, "a function pointer fits an object pointer");
    // The bytes are copied because C++ does not promise a cast between object and function
    // pointers. A null entry gives a null function, which the next line replaces.
    std::memcpy(&known, &entry, sizeof known);
    return known ? known : &UnknownFunction;
}

} // namespace

// Call this before each new parse or evaluation: the first error sticks, so without it a later run
// would report the old one.
void XmlErrorCollector::Clear()
{
    m_iCode = 0;
    m_sError.clear();
    m_sWarning.clear();
    m_bOutOfMemory = false;
    xmlResetLastError();
}

void XmlErrorCollector::ListenTo(xmlParserCtxt& parser)
{
    // OnParserError is handed the parser context, not the collector, and finds its way back
    // through _private. Code that reuses _private on this context would break the cast there.
    parser._private = this;
    parser.sax->serror = &XmlErrorCollector::OnParserError;
}

void XmlErrorCollector::ListenTo(xmlXPathContext& context)
{
    // Here userData is the collector itself, so OnXPathError casts it directly. The collector must
    // outlive any evaluation that may still report to it.
    context.userData = this;
    context.error = &XmlErrorCollector::OnXPathError;
    xmlXPathRegisterFuncLookup(&context, &LookUpFunction, &context);
}

void XmlErrorCollector::OnParserError(void* parser, xmlError* error)
{
    auto* context = static_cast<xmlParserCtxt*>(parser);
    if (context && context->_private && error)
        static_cast<XmlErrorCollector*>(context->_private)->Hear(*error);
}

void XmlErrorCollector::OnXPathError(void* collector, xmlError* error)
{
    if (collector && error)
        static_cast<XmlErrorCollector*>(collector)->Hear(*error);
}

// Both callbacks end here. The first error and the first warning are kept and later ones dropped,
// since the first usually names the cause and the rest follow from it.
void XmlErrorCollector::Hear(const xmlError& error)
{
    if (error.code == XML_ERR_NO_MEMORY)
        m_bOutOfMemory = true;
    // Running out of memory counts as an error whatever its level, so it sets the code and message
    // below instead of passing as a warning.
    if (error.level == XML_ERR_WARNING && error.code != XML_ERR_NO_MEMORY)
    {
        if (m_sWarning.empty())
            m_sWarning = Message(error);
        return;
    }
    if (m_sError.empty())
    {
        m_iCode = error.code;
        m_sError = Message(error);
    }
}

void XmlErrorCollector::Fail(int code, const std::string& reason)
{
    // An error already heard wins over the caller's reason. The reason must not be empty, or the
    // failure would leave no trace in m_sError.
    if (m_sError.empty())
    {
        m_iCode = code;
        m_sError = reason;
    }
}

bool XmlErrorCollector::Failed() const
{
    // Memory failures outside any callback leave m_sError empty, so the flag and the thread's
    // record are asked too.
    return !m_sError.empty() || OutOfMemory();
}

bool XmlErrorCollector::OutOfMemory() const
{
    return m_bOutOfMemory || LastErrorIsOutOfMemory();
}

int XmlErrorCollector::Code() const
{
    if (!m_sError.empty())
        return m_iCode;
    // With no error kept, this can be the code of a mere warning, such as the one for a file that
    // could not be opened.
    const xmlError* last = xmlGetLastError();
    return last ? last->code : 0;
}

std::string XmlErrorCollector::Reason(const std::string& fallback) const
{
    // The order ranks the sources: a kept error, then memory, then the first warning, then the
    // caller's fallback.
    if (!m_sError.empty())
        return m_sError;
    if (m_bOutOfMemory)
        return "out of memory";
    if (LastErrorIsOutOfMemory())
        return Message(*xmlGetLastError());
    return m_sWarning.empty() ? fallback : m_sWarning;
}

} // namespace velcore
