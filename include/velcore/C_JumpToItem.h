// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_NextMove.h>
#include <velcore/I_JumpToItem.h>

#include <string>

/// A plain jump-to menu entry: a value object holding everything an entry
/// needs. Every constructor gives the next move the jump-to kind (11).
/// The getters return the stored values, strings and next move by
/// reference to the item's own fields.
/// \ingroup jumpto
class VELCORE_API C_JumpToItem : public I_JumpToItem
{
public:
    /// Source history index -1, empty strings, filter flag false.
    C_JumpToItem();
    /// An entry leading to a column and line of the current flowchart. The
    /// next move's history item is "HistoryItem_<sourceHistoryIndex>"; its
    /// file name and virtual repository stay empty.
    C_JumpToItem(int sourceHistoryIndex, const std::string& label, int destColumn, int destLine,
                 const std::string& id, const std::string& flowchartFileName, bool filterFlag);
    /// An entry leading to another flowchart. Mind the order: the file name
    /// comes before the id here. The next move gets the file name, the
    /// virtual repository "MY_FLOWCHARTS" and the history item
    /// "HistoryItem_<sourceHistoryIndex>"; its column and line stay 0.
    C_JumpToItem(int sourceHistoryIndex, const std::string& label, const std::string& flowchartFileName,
                 const std::string& id, bool filterFlag);
    /// Copies all six values, read through the source's interface.
    C_JumpToItem(const C_JumpToItem& other);
    /// Copies only the source history index, the label and the next move; the
    /// id, the flowchart file name and the filter flag keep their values.
    C_JumpToItem& operator=(const C_JumpToItem& other);
    ~C_JumpToItem() override;

    /// Replaces the text of the entry.
    void setItemLabel(const std::string& label);
    /// Replaces the whole next move.
    void setNextMove(const C_NextMove& nextMove);
    /// Replaces the source history index; the next move's history item name
    /// stays as it was.
    void setSourceHistoryIndex(int sourceHistoryIndex);

    /// Does nothing and returns true: the point where a decorator builds the
    /// entry's own screen element.
    bool buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem) override;
    const C_NextMove& getNextMove() const override;
    int getSourceHistoryIndex() const override;
    const std::string& getItemLabel() const override;
    const std::string& getId() const override;
    const std::string& getFlowchartFileName() const override;
    VELCORE_CONST_RETURN_BEGIN
    const bool getFilterFlag() const override;
    VELCORE_CONST_RETURN_END

private:
    C_JumpToItem(int sourceHistoryIndex, const std::string& label, const std::string& id,
                 const std::string& flowchartFileName, bool filterFlag, const C_NextMove& nextMove);

    int m_iSourceHistoryIndex;
    std::string m_sItemLabel;
    std::string m_sId;
    std::string m_sFlowchartFileName;
    C_NextMove m_NextMove;
    bool m_bFilterFlag;
};
