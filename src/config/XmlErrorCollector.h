// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: what libxml2 reports about one parse or one evaluation, heard
// through the parser's or the XPath context's own error callback, so that
// nothing goes to libxml2's process-wide handlers (standard error unless a
// host set its own) and no process-wide setting is changed.
#include <string>

struct _xmlError;
struct _xmlParserCtxt;
struct _xmlXPathContext;

namespace velcore {

class XmlErrorCollector
{
public:
    XmlErrorCollector() = default;
    XmlErrorCollector(const XmlErrorCollector&) = delete;
    XmlErrorCollector& operator=(const XmlErrorCollector&) = delete;

    // Forgets what was heard and clears the thread's last libxml2 error,
    // which is where libxml2 records failures it reports outside any
    // context (memory that tree and string functions could not get).
    void Clear();

    // Routes the parser context's messages here; the context's _private
    // then points to the collector, which must outlive the parse.
    void ListenTo(_xmlParserCtxt& parser);
    // Routes the XPath context's messages here, until another collector
    // listens to it. A call of a function that the context does not know
    // is reported here too (libxml2 would print that one to its
    // process-wide handler), with libxml2's code for it.
    void ListenTo(_xmlXPathContext& context);

    // Records a failure of the caller's own (a limit it enforces).
    void Fail(int code, const std::string& reason);

    // Whether an error (not a warning) was heard, or libxml2 ran out of
    // memory since Clear.
    bool Failed() const;
    bool OutOfMemory() const;
    // The libxml2 code of the first error heard (or of the thread's last
    // error); 0 when there is none.
    int Code() const;
    // The first error's message, "line N: " before it for a parse error
    // with a line; the first warning's when no error was heard (a file
    // that cannot be read is one); fallback when libxml2 said nothing.
    std::string Reason(const std::string& fallback) const;

private:
    static void OnParserError(void* parser, _xmlError* error);
    static void OnXPathError(void* collector, _xmlError* error);
    void Hear(const _xmlError& error);

    int m_iCode = 0;
    std::string m_sError;
    std::string m_sWarning;
    bool m_bOutOfMemory = false;
};

} // namespace velcore
