// SPDX-License-Identifier: BSL-1.0
#pragma once
// Where the technician's answers come from: a bundled answer script (the
// default, so the demo runs unattended) or the terminal (--interactive).
// An answer that does not fit the question is asked again on the terminal,
// and is an error in a script. Lines typed on the terminal while a wait is
// open, or after it before the next question shows, answer no question:
// the one that cancels the wait aside, they are dropped.
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace workshop {

class TerminalInput;

class AnswerSource
{
public:
    // Whether a text answers the question; hint says what would.
    struct S_Expected
    {
        std::function<bool(const std::string&)> m_fFits;
        std::string m_sHint;
    };

    // Answers from the lines "situation: answer" of a script; blank lines
    // and lines starting with '#' are skipped. Throws when it cannot be read.
    static AnswerSource FromScript(const std::string& path);
    // Answers typed on the terminal, read by a thread of their own so that a
    // wait can watch for a key while it waits for its release.
    static AnswerSource FromTerminal(std::istream& in, std::ostream& out);

    // The answer for a situation ("quit confirmation", "back-jump list"...),
    // trimmed. A script must answer the situations in the order they come:
    // an answer for another situation, one that does not fit, or no answer
    // left, throws. The terminal asks again until an answer fits, and
    // throws InputEnded when its input ends.
    std::string Next(const std::string& situation, const std::string& prompt, const S_Expected& expected);

    // A wait pop-up opens: lines that arrive from now on until the next
    // question are kept from it. The lines typed before stay for the
    // questions they were typed ahead for.
    void BeginWait();

    // On the terminal: whether the technician pressed Enter since the last
    // question (the line is used up). Never for a script.
    bool KeyPressed();

    bool IsInteractive() const { return m_pInput != nullptr; }

private:
    struct S_Answer
    {
        std::string m_sSituation;
        std::string m_sAnswer;
    };

    std::vector<S_Answer> m_vScript;
    std::size_t m_uiNext = 0;
    std::shared_ptr<TerminalInput> m_pInput;
    bool m_bWaitBegun = false;
    std::size_t m_uiWaitMark = 0; // lines arrived when the last wait began
    std::ostream* m_pOut = nullptr;
};

} // namespace workshop
