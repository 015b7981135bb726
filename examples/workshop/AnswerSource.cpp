// SPDX-License-Identifier: BSL-1.0
#include "AnswerSource.h"

#include "InputEnded.h"
#include "TerminalInput.h"

#include <Poco/String.h>

#include <fstream>
#include <iostream>
#include <stdexcept>

namespace workshop {

// Two sources share this class, and whether m_pInput is set tells them apart: FromScript leaves it
// null and fills m_vScript, FromTerminal sets it together with m_pOut. Next asks on the terminal
// until an answer fits, or uses up one script entry per call. BeginWait and Next share the wait
// mark: the first notes how many lines had arrived, the second drops the later ones before it
// prompts.
AnswerSource AnswerSource::FromScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the answer script " + path);
    AnswerSource source;
    std::string line;
    while (std::getline(in, line))
    {
        const std::string text = Poco::trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        // The first colon separates, so an answer may hold colons itself: "a: b:c" gives the
        // situation "a" and the answer "b:c".
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("answer script line without 'situation: answer': " + text);
        source.m_vScript.push_back(
            S_Answer{Poco::trim(text.substr(0, colon)), Poco::trim(text.substr(colon + 1))});
    }
    return source;
}

AnswerSource AnswerSource::FromTerminal(std::istream& in, std::ostream& out)
{
    AnswerSource source;
    source.m_pInput = std::make_shared<TerminalInput>(in);
    source.m_pOut = &out;
    return source;
}

std::string AnswerSource::Next(const std::string& situation, const std::string& prompt, const S_Expected& expected)
{
    if (m_pInput)
    {
        if (m_bWaitBegun)
            m_pInput->DropArrivedSince(m_uiWaitMark);
        m_bWaitBegun = false;
        for (;;)
        {
            *m_pOut << "  " << prompt << " > " << std::flush;
            std::string line;
            // The end of the input is looked at only after a Take without a line, so a line that
            // Take still delivers is judged first.
            while (!m_pInput->Take(line, std::chrono::milliseconds(500)))
                if (m_pInput->Ended())
                    throw InputEnded(situation);
            const std::string answer = Poco::trim(line);
            if (expected.m_fFits(answer))
                return answer;
            *m_pOut << "  '" << answer << "' does not answer the " << situation << ": " << expected.m_sHint
                    << std::endl;
        }
    }
    if (m_uiNext >= m_vScript.size())
        throw std::runtime_error("the answer script has no answer left for the " + situation);
    // The index moves on before the checks, so an entry that throws is used up too.
    const S_Answer& answer = m_vScript[m_uiNext++];
    if (answer.m_sSituation != situation)
        throw std::runtime_error("the answer script is out of step: it answers the " + answer.m_sSituation +
                                 " where the " + situation + " comes");
    if (!expected.m_fFits(answer.m_sAnswer))
        throw std::runtime_error("the answer script answers '" + answer.m_sAnswer + "' to the " + situation +
                                 ": " + expected.m_sHint);
    std::cout << "  " << prompt << " > " << answer.m_sAnswer << "   (from the answer script)" << std::endl;
    return answer.m_sAnswer;
}

void AnswerSource::BeginWait()
{
    // A repeated call keeps the first mark; a later one would let lines typed early in the wait
    // through to the next question.
    if (!m_pInput || m_bWaitBegun)
        return;
    m_bWaitBegun = true;
    m_uiWaitMark = m_pInput->Arrived();
}

bool AnswerSource::KeyPressed()
{
    std::string line;
    return m_pInput && m_pInput->Take(line, std::chrono::milliseconds(0));
}

} // namespace workshop
