// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <Poco/DOM/DOMParser.h>

#include <string>
#include <vector>

namespace Poco {
namespace XML {
class Document;
class Node;
} // namespace XML
} // namespace Poco

/// An XML configuration held in memory, read and changed by node path over
/// Poco's DOM. A process-wide singleton, meant for one thread at a time; it
/// has no lock.
///
/// A node path is what Poco's Node::getNodeByPath resolves from the
/// document: steps separated by "/", a leading "//" for a search of the
/// whole document, "[n]" for the n-th element of a name (from 0), "[@attr]" for an
/// attribute, "[@attr='value']" for an element with that attribute value.
/// A single value is read from the node that the path designates. A list or
/// a count is the nodes that the path's last step names under the node its
/// earlier steps designate: with a last step "name" or "*", optionally with
/// one "[@attr]" or "[@attr='value']", all such children (all such
/// elements of the document after a leading "//"); with any other last step, the one node that the
/// whole path designates. A path that Poco cannot parse raises
/// Poco::SyntaxException from every operation.
///
/// Every operation returns whether it really succeeded; while nothing is
/// loaded every operation but load returns false. Texts are UTF-8; the ANSI
/// operations convert from and to Windows-1252, where a character that has
/// no place becomes "?".
/// \ingroup config
class VELCORE_API C_FileConfigXML
{
public:
    /// The process's one instance, created on first use with nothing loaded.
    static C_FileConfigXML& GetInstance();
    virtual ~C_FileConfigXML();

    /// The singleton owns one document: it is not copied.
    C_FileConfigXML(const C_FileConfigXML&) = delete;
    C_FileConfigXML& operator=(const C_FileConfigXML&) = delete;

    /// Parses xmlText (the XML itself, not a file name) and makes it
    /// current; a parse error is logged and leaves nothing loaded. A text
    /// whose entity references and attribute defaults would expand it
    /// beyond ten times its size and 1 MiB is refused as a parse error,
    /// before the document grows further.
    bool load(const std::string& xmlText);

    /// The inner text (all text of the node and its descendants) of the
    /// node that path designates.
    bool GetData(const std::string& path, std::string& value);
    /// GetData, with value converted to Windows-1252.
    bool GetANSIData(const std::string& path, std::string& value);
    /// The inner text read as a number ("." decimal, "," thousands
    /// separator): as a double, or truncated towards zero to an int. Text
    /// that is no number (or an int out of range) gives false and 0.
    bool GetDoubleData(const std::string& path, double& value);
    /// The inner text read as GetDoubleData reads it, truncated towards zero;
    /// a number outside int's range gives false and 0.
    bool GetIntData(const std::string& path, int& value);
    /// value is whether the inner text is exactly "true"; the result is
    /// true whenever the node exists.
    bool GetBoolData(const std::string& path, bool& value);
    /// The inner texts of the nodes that path lists, in document order.
    /// A path whose earlier steps designate no node lists nothing. On
    /// failure values is unchanged.
    bool GetStringVectorData(const std::string& path, std::vector<std::string>& values);
    /// GetStringVectorData, with each value converted to Windows-1252.
    bool GetANSIStringVectorData(const std::string& path, std::vector<std::string>& values);
    /// The number of nodes that path lists (0 is a success).
    bool GetCount(const std::string& path, int& count);

    /// Replaces, in memory, the content of the one node that path lists
    /// with the text value: an element's children give way to one text
    /// node, an attribute takes value as its value. Fails when path lists
    /// no node or several, or value is not UTF-8 text that XML allows, or
    /// it would break the file that Dump writes, as C_FileConfig::SetData
    /// says; comments, processing instructions and CDATA sections take it
    /// as a parser reads it back, as there.
    bool SetData(const std::string& path, const std::string& value);
    /// SetData with value given in Windows-1252, converted to UTF-8 first.
    bool SetANSIData(const std::string& path, const std::string& value);

    /// Writes the document as UTF-8 XML to path, through a temporary file
    /// beside it, as C_FileConfig::Dump does (owner-only while written,
    /// parsed back, owner and permissions kept, links written through,
    /// anything but a regular file left alone). Carriage returns in texts
    /// and attributes are written as character references, so they read
    /// back. Returns whether the file was written.
    bool Dump(const std::string& path);

protected:
    C_FileConfigXML();

private:
    bool isLoaded() const;
    /// The node that path designates, or null.
    Poco::XML::Node* FindNode(const std::string& path) const;
    /// Reads the node's inner text as a number; logs under the operation's
    /// name.
    bool ReadNumber(const char* operation, const std::string& path, double& value) const;

    /// Kept with the class's data; load parses with a parser whose name pool
    /// is sized to the text, as Poco's default pool holds only 509 names.
    Poco::XML::DOMParser m_oParser;
    Poco::XML::Document* m_pDocument;
    bool m_bLoaded;
};
