// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToItem.h>

#include <sstream>

namespace {

// Builds jump targets that carry a label, an id and a ready-made C_NextMove. One constructor aims
// at a column and line, another at a flowchart file; each has a helper build the move and passes
// it to the constructor that fills the fields. C_JumpToHandler later reads the move, the label and
// the source history index through the getters.
const char* const kFlowchartRepository = "MY_FLOWCHARTS";

// "HistoryItem_" and the index in decimal, as a standard stream writes it.
std::string HistoryItemName(int sourceHistoryIndex)
{
    std::ostringstream name;
    name << "HistoryItem_" << sourceHistoryIndex;
    return name.str();
}

// Common start of the moves built here, so that each one is marked as a jump.
C_NextMove JumpToMove()
{
    C_NextMove move;
    move.SetNextMove(E_TAGCELL_NEXTMOVE_JUMPTO);
    return move;
}

// With sourceHistoryIndex 3 the history item is "HistoryItem_3". No file name is set, which
// C_JumpToHandler takes as a jump within the flowchart.
C_NextMove InFlowchartMove(int sourceHistoryIndex, int destColumn, int destLine)
{
    C_NextMove move = JumpToMove();
    move.SetDestColumn(destColumn);
    move.SetDestLine(destLine);
    move.SetHistoryItem(HistoryItemName(sourceHistoryIndex));
    return move;
}

C_NextMove OtherFlowchartMove(int sourceHistoryIndex, const std::string& flowchartFileName)
{
    C_NextMove move = JumpToMove();
    move.SetFileName(flowchartFileName, kFlowchartRepository);
    move.SetHistoryItem(HistoryItemName(sourceHistoryIndex));
    return move;
}

} // namespace

// With the source index at -1, C_JumpToHandler::Clear keeps such an item for limits of 0 and up.
C_JumpToItem::C_JumpToItem() : C_JumpToItem(-1, "", "", "", false, JumpToMove()) {}

C_JumpToItem::C_JumpToItem(int sourceHistoryIndex, const std::string& label, int destColumn, int destLine,
                           const std::string& id, const std::string& flowchartFileName, bool filterFlag)
    : C_JumpToItem(sourceHistoryIndex, label, id, flowchartFileName, filterFlag,
                   InFlowchartMove(sourceHistoryIndex, destColumn, destLine))
{
}

// Takes the flowchart file name before the id, while the constructor it calls takes the id first;
// both are strings, so a swap would compile unnoticed.
C_JumpToItem::C_JumpToItem(int sourceHistoryIndex, const std::string& label, const std::string& flowchartFileName,
                           const std::string& id, bool filterFlag)
    : C_JumpToItem(sourceHistoryIndex, label, id, flowchartFileName, filterFlag,
                   OtherFlowchartMove(sourceHistoryIndex, flowchartFileName))
{
}

C_JumpToItem::C_JumpToItem(int sourceHistoryIndex, const std::string& label, const std::string& id,
                           const std::string& flowchartFileName, bool filterFlag, const C_NextMove& nextMove)
    : m_iSourceHistoryIndex(sourceHistoryIndex),
      m_sItemLabel(label),
      m_sId(id),
      m_sFlowchartFileName(flowchartFileName),
      m_NextMove(nextMove),
      m_bFilterFlag(filterFlag)
{
}

C_JumpToItem::C_JumpToItem(const C_JumpToItem& other)
    : I_JumpToItem(other),
      m_iSourceHistoryIndex(other.getSourceHistoryIndex()),
      m_sItemLabel(other.getItemLabel()),
      m_sId(other.getId()),
      m_sFlowchartFileName(other.getFlowchartFileName()),
      m_NextMove(other.getNextMove()),
      m_bFilterFlag(other.getFilterFlag())
{
}

// Takes over the three fields that also have setters; the id, flowchart file name and filter flag
// keep the values this item already had.
C_JumpToItem& C_JumpToItem::operator=(const C_JumpToItem& other)
{
    if (this != &other)
    {
        m_iSourceHistoryIndex = other.getSourceHistoryIndex();
        m_sItemLabel = other.getItemLabel();
        m_NextMove = other.getNextMove();
    }
    return *this;
}

C_JumpToItem::~C_JumpToItem() = default;

void C_JumpToItem::setItemLabel(const std::string& label)
{
    m_sItemLabel = label;
}

void C_JumpToItem::setNextMove(const C_NextMove& nextMove)
{
    m_NextMove = nextMove;
}

// Leaves m_NextMove alone: an item built for a position with index 3 and then set to 5 still has
// "HistoryItem_3" in its move until setNextMove replaces it.
void C_JumpToItem::setSourceHistoryIndex(int sourceHistoryIndex)
{
    m_iSourceHistoryIndex = sourceHistoryIndex;
}

// Leaves the screen item untouched, so true does not mean that one was built.
bool C_JumpToItem::buildScreenItem(const std::string&, CSmartPtr<GUI_DescrLib::CScreenItem>&)
{
    return true;
}

const C_NextMove& C_JumpToItem::getNextMove() const
{
    return m_NextMove;
}

int C_JumpToItem::getSourceHistoryIndex() const
{
    return m_iSourceHistoryIndex;
}

const std::string& C_JumpToItem::getItemLabel() const
{
    return m_sItemLabel;
}

const std::string& C_JumpToItem::getId() const
{
    return m_sId;
}

const std::string& C_JumpToItem::getFlowchartFileName() const
{
    return m_sFlowchartFileName;
}

VELCORE_CONST_RETURN_BEGIN
const bool C_JumpToItem::getFilterFlag() const
{
    return m_bFilterFlag;
}
VELCORE_CONST_RETURN_END
