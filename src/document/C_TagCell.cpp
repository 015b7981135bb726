// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TagCell.h>
#include <velcore/ToWideString.h>

#include "core/XmlTraceText.h"

#include <VelTraceMngr/C_TraceManager.h>
#include <XMLTraceGen/CCell.h>
#include <win32/win32.h>

#include <cstdint>

// A tag that marks itself as a cell, which makes it the cell parent of the tags below it in
// PreProcess and keeps C_Tag::Process of its father from running it. It also carries a next move
// and can write a trace record of itself.
C_TagCell::C_TagCell(const C_ExecutionEnvironment& env, const std::string& name) : C_Tag(env, name)
{
    SetTagType(VELX_TAGTYPE_CELL);
}

C_TagCell::C_TagCell(const C_TagCell& other) : C_Tag(other), C_TagNotifiable(other), m_oNextMove(other.m_oNextMove)
{
}

C_TagCell::~C_TagCell() {}

bool C_TagCell::MustOverwriteNode(bool& /*flag*/)
{
    return false;
}

void C_TagCell::HandleNotification(C_ContainerNotification* /*notification*/) {}

const C_NextMove& C_TagCell::GetNextMove() const
{
    return m_oNextMove;
}

void C_TagCell::SetNextMove(const C_NextMove& move)
{
    if (&move != &m_oNextMove)
        m_oNextMove = move;
}

void C_TagCell::log(const std::string& file, const std::string& session, int id, int posc, int posl)
{
    CSmartPtr<XMLTraceGen::CCell> record = XMLTraceGen::CCell::CreateInstance();
    record->SetFile(ToWideString(file));
    record->SetSession(ToWideString(session));
    record->SetId(id);
    record->SetPosc(posc);
    record->SetPosl(posl);
    record->SetTime(static_cast<std::uint64_t>(GetTickCount()));
    // Runs once the common fields are set and before the record becomes text, so what it fills in
    // reaches the trace.
    FillCellTrace(record);
    const std::string text = velcore::XmlTraceText(*record);
    // The text is a string of its own by now, so the record can go before the trace call.
    record.Release();
    C_TraceManager::GetInstance().Trace("Content.Cells", E_TRACE_LEVEL_1, text, session, true);
}
