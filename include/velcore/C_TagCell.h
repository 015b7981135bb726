// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/C_NextMove.h>
#include <velcore/C_Tag.h>
#include <velcore/C_TagNotifiable.h>
#include <velcore/VelCoreExport.h>

#include <LtXmlLib5/CSmartPtr.h>

#include <string>

namespace XMLTraceGen {
class CCell;
}

/// The base of the flowchart's cells: a tag of type 3 with a next move, the
/// notifications addressed to it and the writing of its cell record to the
/// diagnostic trace. A pointer to either base may delete it.
/// \ingroup document
class VELCORE_API C_TagCell : public C_Tag, public C_TagNotifiable
{
public:
    /// Type 3, no notifications, a default next move.
    C_TagCell(const C_ExecutionEnvironment& env, const std::string& name);
    /// Copies the tag part (sharing its sons, as C_Tag's copy does), the
    /// notifications and the next move.
    C_TagCell(const C_TagCell& other);
    ~C_TagCell() override;

    /// Returns false and leaves flag unchanged.
    virtual bool MustOverwriteNode(bool& flag);
    /// The concrete cell adds its own data to the record log is building,
    /// for example cell->AddParam(L"Screen", ToWideString(text)).
    virtual void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>& cell) = 0;

    /// Does nothing.
    void HandleNotification(C_ContainerNotification* notification) override;

    /// Where the interpreter goes after the cell; a default move at first.
    const C_NextMove& GetNextMove() const;
    /// Replaces the next move, as the jump-to handler does for a chosen
    /// entry.
    void SetNextMove(const C_NextMove& move);

    /// Writes one "Content.Cells" record (file, session, id, column and line
    /// positions, the milliseconds since system start, then the concrete
    /// cell's data) through the trace manager. Asks no enable check; an
    /// exception of the trace classes passes to the caller.
    void log(const std::string& file, const std::string& session, int id, int posc, int posl);

private:
    C_NextMove m_oNextMove;
};
