#pragma once
#include <VelPlatformExport.h>

// The context of the cell that the interpreter runs.
class VELPLATFORM_API C_CellContext
{
public:
    C_CellContext() = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_CellContext();

    bool IsNode() const { return m_bNode; }
    void SetNode(bool node) { m_bNode = node; }

private:
    bool m_bNode = false;
};
