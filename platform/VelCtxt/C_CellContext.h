// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

/// The context of the cell that the interpreter runs.
/// \ingroup platform
class VELPLATFORM_API C_CellContext
{
public:
    /// A cell that is not a node.
    C_CellContext() = default;
    // Out of line, so that the DLL exports the vtable.
    virtual ~C_CellContext();

    /// Whether the current cell is a node: a screen that is itself one of
    /// the visible items of the navigation history.
    bool IsNode() const { return m_bNode; }
    /// Marks the current cell as a node or not.
    void SetNode(bool node) { m_bNode = node; }

private:
    bool m_bNode = false;
};
