// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlXPathContext;

/// The XML configuration file of the host, read and changed by XPath
/// expression. A process-wide singleton over libxml2, meant for one thread
/// at a time; it has no lock.
///
/// Every operation returns whether it succeeded. Any operation but load,
/// called while no file is loaded, returns false at once and writes
/// nothing. Failures are logged on the default debug stream, a missing
/// node on the stream ".\src\C_FileConfig", with libxml2's reason on a
/// line of its own where libxml2 gave one. libxml2's messages about the
/// class's parses and evaluations go to those lines, not to standard
/// error, and no process-wide libxml2 setting is changed. Texts are UTF-8;
/// the ANSI operations convert from and to Windows-1252, where a character
/// that has no place becomes "?". An evaluation during which libxml2 runs
/// out of memory fails.
/// \ingroup config
class VELCORE_API C_FileConfig
{
public:
    /// The process's one instance, created on first use with nothing loaded.
    static C_FileConfig& GetInstance();
    virtual ~C_FileConfig();

    /// The singleton owns one document: it is not copied.
    C_FileConfig(const C_FileConfig&) = delete;
    C_FileConfig& operator=(const C_FileConfig&) = delete;

    /// Parses the file at path, without the blank text between elements,
    /// and makes it current. Whatever was loaded before is released first,
    /// so a failed load leaves nothing loaded. A file whose entity
    /// references would expand its text beyond ten times its size and
    /// 1 MiB is refused.
    bool load(const std::string& path);

    /// The string value of the first node (in document order) that xpath
    /// selects; false when it selects no node.
    bool GetData(const std::string& xpath, std::string& value);
    /// GetData, with value converted to Windows-1252.
    bool GetANSIData(const std::string& xpath, std::string& value);
    /// The value of the expression, of any type, as a number truncated
    /// towards zero. A value that is no number or does not fit an int gives
    /// false and value 0.
    bool GetIntData(const std::string& xpath, int& value);
    /// The value of the expression as a number; NaN gives false and 0.0.
    bool GetDoubleData(const std::string& xpath, double& value);
    /// value is whether the text of the first node selected is exactly
    /// "true"; the result is true whenever there is such a text.
    bool GetBoolData(const std::string& xpath, bool& value);
    /// The string values of all nodes selected, in document order; xpath
    /// must select a node set. On failure values is unchanged.
    bool GetStringVectorData(const std::string& xpath, std::vector<std::string>& values);
    /// GetStringVectorData, with each value converted to Windows-1252.
    bool GetANSIStringVectorData(const std::string& xpath, std::vector<std::string>& values);
    /// The number of nodes xpath selects (0 is a success).
    bool GetCount(const std::string& xpath, int& count);

    /// Replaces, in memory, the content of the one node that xpath selects
    /// with the text value, taken literally (markup characters are kept as
    /// text). Fails when xpath selects no node or several, a node without
    /// content (a document, a namespace), when value is not UTF-8 text
    /// that XML allows, or when it would break the file that Dump writes:
    /// for a comment a value holding "--" or ending in "-", for a
    /// processing instruction one holding "?>", for a CDATA section one
    /// holding "]]>", or holding there a character that the document's
    /// encoding cannot write (a euro sign in ISO-8859-1, any letter beyond
    /// ASCII in US-ASCII). Elements and attributes keep carriage returns (Dump
    /// writes them as character references). Comments, processing
    /// instructions and CDATA sections cannot hold those, so they take the
    /// value as a parser reads it back: each carriage return line feed pair
    /// and each lone carriage return become a line feed, and a processing
    /// instruction drops its leading blank space.
    bool SetData(const std::string& xpath, const std::string& value);
    /// SetData with value given in Windows-1252, converted to UTF-8 first.
    bool SetANSIData(const std::string& xpath, const std::string& value);

    /// Writes the document, indented, to path: through a temporary file
    /// beside it, readable by its owner only, that is flushed, parsed back,
    /// given the owner, group and permissions of the file it replaces and
    /// renamed over it, so a failed or interrupted write leaves the former
    /// file whole. Symbolic links are written through; a path that names a
    /// directory, device, FIFO or socket is left alone and fails. Returns
    /// whether the file was written.
    bool Dump(const std::string& path);

protected:
    C_FileConfig();

private:
    /// Parser initialisation and cleanup; the class never calls them,
    /// because they change process-wide libxml2 settings (entity
    /// substitution, external DTD loading) and cleanup would pull libxml2
    /// away from any other user in the process.
    bool openXMLLibs();
    bool closeXMLLibs();
    bool isLoaded() const;
    bool unload();

    bool m_bXMLLibsOpen;
    bool m_bLoaded;
    _xmlDoc* m_pDocument;
    _xmlXPathContext* m_pXPathContext;
};
