#pragma once
// The demo's phrase dictionary: what the display layer shows for the phrase
// references the library and the flowchart hand it, and the rendering of
// the display markup ("@\n" a new line, "@T-@\+" a list bullet).
#include <string>

namespace workshop {

// The text of a phrase reference such as "@P31-ENGINE", or an empty text.
std::string PhraseText(const std::string& reference);

// The markup made readable: phrase references become their text followed
// by the reference in brackets; "@\n" starts a new line; "@T-@\+" a bullet.
std::string RenderMarkup(const std::string& markup, const std::string& indent);

} // namespace workshop
