#pragma once
// Checks on texts that go into XML documents.
#include <string>

namespace velcore {

// Whether text is valid UTF-8 made only of characters that XML 1.0 allows
// in content (tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD, U+10000-U+10FFFF). A document holding any other text is
// written out as a file that no parser reads back.
bool IsXmlText(const std::string& text);

} // namespace velcore
