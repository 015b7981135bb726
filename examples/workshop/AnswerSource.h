#pragma once
// Where the technician's answers come from: a bundled answer script (the
// default, so the demo runs unattended) or the terminal (--interactive).
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace workshop {

class AnswerSource
{
public:
    // Answers from the lines "situation: answer" of a script; blank lines
    // and lines starting with '#' are skipped. Throws when it cannot be read.
    static AnswerSource FromScript(const std::string& path);
    // Answers typed on the terminal.
    static AnswerSource FromTerminal(std::istream& in, std::ostream& out);

    // The answer for a situation ("quit confirmation", "back-jump list"...).
    // A script must answer the situations in the order they come: an
    // answer for another situation, or no answer left, throws.
    std::string Next(const std::string& situation, const std::string& prompt);

    bool IsInteractive() const { return m_pIn != nullptr; }

private:
    struct S_Answer
    {
        std::string m_sSituation;
        std::string m_sAnswer;
    };

    std::vector<S_Answer> m_vScript;
    std::size_t m_uiNext = 0;
    std::istream* m_pIn = nullptr;
    std::ostream* m_pOut = nullptr;
};

} // namespace workshop
