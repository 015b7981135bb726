#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// Kinds of next move. The values belong to the host's interpreter; jump-to
/// items use 11.
enum E_TAGCELL_NEXTMOVE
{
    E_TAGCELL_NEXTMOVE_NONE = 0,
    E_TAGCELL_NEXTMOVE_JUMPTO = 11
};

/// The destination of a move in a flowchart.
class VELCORE_API C_NextMove
{
public:
    C_NextMove();
    C_NextMove(const C_NextMove& other);
    C_NextMove& operator=(const C_NextMove& other);
    virtual ~C_NextMove();

    E_TAGCELL_NEXTMOVE GetNextMove() const;
    void SetNextMove(E_TAGCELL_NEXTMOVE nextMove);
    int GetDestColumn() const;
    void SetDestColumn(int column);
    int GetDestLine() const;
    void SetDestLine(int line);
    const std::string& GetFileName() const;
    const std::string& GetVirtualRepository() const;
    /// Sets the file name and the virtual repository together.
    void SetFileName(const std::string& fileName, const std::string& virtualRepository);
    const std::string& GetHistoryItem() const;
    void SetHistoryItem(const std::string& historyItem);
    bool IsCritical() const;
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
