// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: replacing the content of one libxml2 node with a text, as
// C_FileConfig::SetData and the tool's xpath set do.
#include <string>

struct _xmlNode;

namespace velcore {

enum class ContentChange
{
    Done,
    NoContent,          // the node has no content to replace (a document, a namespace, ...)
    BreaksNode,         // written unescaped, the text would end the node early
    EncodingCannotHold, // written unescaped, the text holds a character the document's encoding lacks
    Failed,             // libxml2 could not make the change
};

// Whether the node has a content that SetXmlNodeContent may replace:
// elements, attributes, text, CDATA sections, comments and processing
// instructions.
bool HasSettableContent(const _xmlNode& node);

// Replaces the node's content with text, which must be XML text
// (IsXmlText), taken literally: elements and attributes escape markup
// characters. A comment, a processing instruction or a CDATA section is
// written as it is, so it takes the text as a parser reads it back
// (RawContentAsRead), and refuses a text that would end it early
// (FitsRawContent) or that holds a character the document's encoding cannot
// write (libxml2 would write "&#8364;", which reads back as that text
// there). On refusal the node is left as it was.
ContentChange SetXmlNodeContent(_xmlNode& node, const std::string& text);

} // namespace velcore
