/*
 * Turns display markup into terminal text with the help of a fixed phrase table. RenderMarkup
 * walks the markup once from left to right, tests for a code at each position and asks PhraseText
 * for each phrase reference it cuts out. A known reference comes out as its text with the
 * reference in brackets, an unknown one unchanged. What is written out is not scanned again, so a
 * code inside a phrase text would stay visible.
 */
#include "Phrases.h"

#include <cctype>
#include <map>

namespace workshop {

std::string PhraseText(const std::string& reference)
{
    // Built at the first call and only read afterwards, so later calls share it without a lock.
    static const std::map<std::string, std::string> phrases = {
        {"@P10-PORTAL", "Quit"},
        {"@P144-PORTAL", "An application launched from this session is still running."},
        {"@P26-ENGINE", "VIN"},
        {"@P31-ENGINE", "Diagnosis"},
        {"@P32-ENGINE", "Do you want to quit the session?"},
        {"@P72-ENGINE", "Please wait."},
        {"@P73-ENGINE", "The screen changes as soon as they have ended."},
        {"@P74-ENGINE", "Sessions opened from this one are still running."},
        {"@P75-ENGINE", "These sessions are still running:"},
        {"@P88-ENGINE", "Go back to"},
        {"@P102-ENGINE", "Not possible while a critical procedure runs."},
        {"@P131-ENGINE", "This operation is not allowed."},
        {"@P201-ENGINE", "Vehicle identification"},
        {"@P202-ENGINE", "ABS fault memory"},
        {"@P203-ENGINE", "Bleeding preparation"},
        {"@P204-ENGINE", "Test drive report"},
    };
    auto it = phrases.find(reference);
    return it == phrases.end() ? std::string() : it->second;
}

std::string RenderMarkup(const std::string& markup, const std::string& indent)
{
    std::string out;
    std::size_t i = 0;
    while (i < markup.size())
    {
        // Longer codes are tested before their own beginnings: if "@T" came before "@T-@\+", a
        // bullet would come out as a hyphen and a space. Near the end compare sees fewer
        // characters and simply does not match.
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
        else if (markup.compare(i, 4, "@\\+@") == 0 || markup.compare(i, 3, "@\\+") == 0)
        {
            out += ' ';
            // Three characters are consumed even when four matched, because the last "@" opens the
            // next code, as in "@\+@P26-ENGINE".
            i += 3;
        }
        else if (markup.compare(i, 2, "@P") == 0)
        {
            // For "@P31-ENGINE" end passes the digits, the hyphen and the capitals, giving
            // "Diagnosis [@P31-ENGINE]". A capital typed straight after the reference would be
            // taken as part of it.
            std::size_t end = i + 2;
            while (end < markup.size() && std::isdigit(static_cast<unsigned char>(markup[end])))
                ++end;
            if (end < markup.size() && markup[end] == '-')
            {
                ++end;
                while (end < markup.size() && std::isupper(static_cast<unsigned char>(markup[end])))
                    ++end;
            }
            const std::string reference = markup.substr(i, end - i);
            const std::string text = PhraseText(reference);
            out += text.empty() ? reference : text + " [" + reference + "]";
            // end is at least i + 2, so even a bare "@P" moves the loop forward.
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
