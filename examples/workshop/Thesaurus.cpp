// SPDX-License-Identifier: BSL-1.0
#include "Thesaurus.h"

#include <Poco/AutoPtr.h>
#include <Poco/Util/IniFileConfiguration.h>

#include <cctype>

namespace workshop {

// The phrases are loaded in raw mode too, so Text works there; only Render changes.
Thesaurus Thesaurus::Load(const std::string& path, bool raw)
{
    Thesaurus thesaurus;
    thesaurus.m_bRaw = raw;
    // The configuration is reference counted; AutoPtr takes over the first reference and gives it
    // back even when reading a key throws.
    Poco::AutoPtr<Poco::Util::IniFileConfiguration> file(new Poco::Util::IniFileConfiguration(path));
    Poco::Util::AbstractConfiguration::Keys dictionaries;
    // Without a key this lists the top level, which for an INI file is its sections; the call in
    // the loop lists the keys of one section.
    file->keys(dictionaries);
    for (const std::string& dictionary : dictionaries)
    {
        Poco::Util::AbstractConfiguration::Keys numbers;
        file->keys(dictionary, numbers);
        // Key 31 in section ENGINE is stored as "@P31-ENGINE". Render reads only capitals after
        // the hyphen, so it cannot find a phrase whose section name has other characters.
        for (const std::string& number : numbers)
            thesaurus.m_mPhrases["@P" + number + "-" + dictionary] = file->getString(dictionary + "." + number);
    }
    return thesaurus;
}

std::string Thesaurus::Text(const std::string& reference) const
{
    auto it = m_mPhrases.find(reference);
    return it == m_mPhrases.end() ? std::string() : it->second;
}

std::string Thesaurus::Render(const std::string& markup, const std::string& indent) const
{
    if (m_bRaw)
        return markup;
    std::string out;
    std::size_t i = 0;
    while (i < markup.size())
    {
        // The bullet code must be tested before the bare "@T" further down, which would swallow
        // its first two characters and leave the hyphen in the text.
        if (markup.compare(i, 3, "@\\n") == 0)
        {
            out += "\n" + indent;
            i += 3;
        }
        else if (markup.compare(i, 6, "@T-@\\+") == 0)
        {
            out += "  * ";
            i += 6;
        }
        else if (markup.compare(i, 3, "@\\+") == 0)
        {
            out += ' ';
            i += 3;
        }
        else if (markup.compare(i, 2, "@P") == 0)
        {
            // "@P", digits, "-", an upper-case dictionary word.
            std::size_t end = i + 2;
            // In "@P31-ENGINE@\n" the scan stops at the second "@", so the new line is handled in
            // the next round. The digits and the dictionary part may be missing: a bare "@P" is
            // looked up, not found and copied.
            while (end < markup.size() && std::isdigit(static_cast<unsigned char>(markup[end])))
                ++end;
            if (end < markup.size() && markup[end] == '-')
            {
                ++end;
                while (end < markup.size() && std::isupper(static_cast<unsigned char>(markup[end])))
                    ++end;
            }
            const std::string reference = markup.substr(i, end - i);
            const std::string text = Text(reference);
            // A phrase stored with an empty text counts as missing. The text goes out without
            // another pass, so markup inside it is not rendered.
            out += text.empty() ? reference : text;
            i = end;
        }
        else if (markup.compare(i, 2, "@T") == 0)
            i += 2;
        else
            out += markup[i++];
    }
    return out;
}

} // namespace workshop
