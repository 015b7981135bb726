// SPDX-License-Identifier: BSL-1.0
#pragma once
// The display layer's thesaurus: it resolves the phrase references that the
// library and the flowchart hand over ("@P31-ENGINE": phrase 31 of the
// dictionary ENGINE) and renders the display markup ("@\n" a new line,
// "@T-@\+" a list bullet, "@\+" a space, "@T" nothing). In raw mode texts
// are shown exactly as they came, codes and markup included.
#include <map>
#include <string>

namespace workshop {

class Thesaurus
{
public:
    // Reads the thesaurus file (an INI file: a section a dictionary, a key
    // a phrase number); throws when it cannot be read.
    static Thesaurus Load(const std::string& path, bool raw);

    // The text of reference, or an empty text when the thesaurus has none.
    std::string Text(const std::string& reference) const;
    // markup made readable; a new line continues with indent. A reference
    // the thesaurus lacks is shown as it is.
    std::string Render(const std::string& markup, const std::string& indent = std::string()) const;
    bool IsRaw() const { return m_bRaw; }

private:
    std::map<std::string, std::string> m_mPhrases; // "@P31-ENGINE" -> text
    bool m_bRaw = false;
};

} // namespace workshop
