// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NextMove.h>

// Describes a move as a plain value: its kind, a destination column and line, a file with its
// repository, a history item and a critical flag. The setters do not affect one another, so
// choosing a file does not change the kind; the caller sets the kind and whatever belongs to it.
// clear returns the object to its freshly built state for reuse.
C_NextMove::C_NextMove() : m_eNextMove(E_TAGCELL_NEXTMOVE_NONE), m_iDestColumn(0), m_iDestLine(0), m_bCritical(false) {}

C_NextMove::C_NextMove(const C_NextMove& other) = default;

C_NextMove& C_NextMove::operator=(const C_NextMove& other) = default;

C_NextMove::~C_NextMove() = default;

E_TAGCELL_NEXTMOVE C_NextMove::GetNextMove() const
{
    return m_eNextMove;
}

void C_NextMove::SetNextMove(E_TAGCELL_NEXTMOVE nextMove)
{
    m_eNextMove = nextMove;
}

int C_NextMove::GetDestColumn() const
{
    return m_iDestColumn;
}

void C_NextMove::SetDestColumn(int column)
{
    m_iDestColumn = column;
}

int C_NextMove::GetDestLine() const
{
    return m_iDestLine;
}

void C_NextMove::SetDestLine(int line)
{
    m_iDestLine = line;
}

const std::string& C_NextMove::GetFileName() const
{
    return m_sFileName;
}

const std::string& C_NextMove::GetVirtualRepository() const
{
    return m_sVirtualRepository;
}

// Sets both strings together, so that a new file name is not left paired with the repository of
// the previous one.
void C_NextMove::SetFileName(const std::string& fileName, const std::string& virtualRepository)
{
    m_sFileName = fileName;
    m_sVirtualRepository = virtualRepository;
}

const std::string& C_NextMove::GetHistoryItem() const
{
    return m_sHistoryItem;
}

void C_NextMove::SetHistoryItem(const std::string& historyItem)
{
    m_sHistoryItem = historyItem;
}

bool C_NextMove::IsCritical() const
{
    return m_bCritical;
}

void C_NextMove::SetCriticality(bool critical)
{
    m_bCritical = critical;
}

// Repeats the constructor's defaults by hand: a field added to the class needs a line here too, or
// its old value survives into the next move.
void C_NextMove::clear()
{
    m_eNextMove = E_TAGCELL_NEXTMOVE_NONE;
    m_iDestColumn = 0;
    m_iDestLine = 0;
    m_sFileName.clear();
    m_sVirtualRepository.clear();
    m_sHistoryItem.clear();
    m_bCritical = false;
}
