// SPDX-License-Identifier: BSL-1.0
#pragma once
// Checks on texts that go into XML documents.
#include <string>

namespace velcore {

// Whether text is valid UTF-8 made only of characters that XML 1.0 allows
// in content (tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD, U+10000-U+10FFFF). A document holding any other text is
// written out as a file that no parser reads back.
bool IsXmlText(const std::string& text);

// The kinds of node whose content is written out as it is, unescaped.
enum class RawContentKind
{
    Comment,
    ProcessingInstruction,
    CData,
};

// Whether text, written unescaped as the content of such a node, leaves
// the node whole: a comment holds no "--" and does not end in "-", a
// processing instruction holds no "?>", a CDATA section holds no "]]>".
// Anything else would end the node early, inject markup or give a file that
// no longer loads.
bool FitsRawContent(RawContentKind kind, const std::string& text);

// The content a parser reads back from such a node written with text:
// XML's end-of-line rule makes each carriage return line feed pair and each
// lone carriage return a line feed (character references are not read
// there), and a processing instruction loses the blank space that starts
// it, which parts it from its target.
std::string RawContentAsRead(RawContentKind kind, const std::string& text);

} // namespace velcore
