// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// Kinds of next move. The values belong to the host's interpreter; jump-to
/// items use 11.
/// \ingroup navigation
enum E_TAGCELL_NEXTMOVE
{
    E_TAGCELL_NEXTMOVE_NONE = 0,   ///< no move chosen: the kind of a new next move
    E_TAGCELL_NEXTMOVE_JUMPTO = 11 ///< a move chosen in the jump-to menu
};

/// The destination of a move in a flowchart. It holds the kind of move, a
/// column and a line of the flowchart, or another flowchart by file name and
/// virtual repository, the history item it comes from, and a critical flag.
/// The interpreter gives the fields their meaning; the library only carries
/// them. A value: copies copy every field.
/// \ingroup navigation
class VELCORE_API C_NextMove
{
public:
    /// Kind 0, column and line 0, empty texts, not critical.
    C_NextMove();
    /// Copies every field of other.
    C_NextMove(const C_NextMove& other);
    /// Copies every field of other; assigning a move to itself changes
    /// nothing.
    C_NextMove& operator=(const C_NextMove& other);
    virtual ~C_NextMove();

    /// The kind of move, as the interpreter reads it.
    E_TAGCELL_NEXTMOVE GetNextMove() const;
    /// Replaces the kind of move.
    void SetNextMove(E_TAGCELL_NEXTMOVE nextMove);
    /// The destination column in the flowchart.
    int GetDestColumn() const;
    /// Replaces the destination column.
    void SetDestColumn(int column);
    /// The destination line in the flowchart.
    int GetDestLine() const;
    /// Replaces the destination line.
    void SetDestLine(int line);
    /// The file of the destination flowchart; empty for a move inside the
    /// current one.
    const std::string& GetFileName() const;
    /// The virtual repository that holds the destination file
    /// ("MY_FLOWCHARTS" for jump-to items).
    const std::string& GetVirtualRepository() const;
    /// Sets the file name and the virtual repository together.
    void SetFileName(const std::string& fileName, const std::string& virtualRepository);
    /// The name of the history item the move comes from, such as
    /// "HistoryItem_3".
    const std::string& GetHistoryItem() const;
    /// Replaces the history item name.
    void SetHistoryItem(const std::string& historyItem);
    /// The critical flag, false on a new move.
    bool IsCritical() const;
    /// Sets or clears the critical flag.
    void SetCriticality(bool critical);

    /// Back to the state of a new object.
    void clear();

private:
    E_TAGCELL_NEXTMOVE m_eNextMove;
    int m_iDestColumn;
    int m_iDestLine;
    std::string m_sFileName;
    std::string m_sVirtualRepository;
    std::string m_sHistoryItem;
    bool m_bCritical;
};
