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

// Whether text, written as the content of such a node, reads back as that
// same content: a comment holds no "--" and does not end in "-" (and holds no
// carriage return, which a parser reads as a line feed); a processing
// instruction holds no "?>", does not start with blank space (a parser skips
// it) and holds no carriage return; a CDATA section holds no "]]>" and no
// carriage return. Anything
// else would end the node early, inject markup or give a file that no
// longer loads.
bool FitsRawContent(RawContentKind kind, const std::string& text);

} // namespace velcore
