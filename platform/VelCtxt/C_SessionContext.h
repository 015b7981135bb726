// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_GenericData.h>

#include <string>

/// @file
/// The context of a diagnostic session and the types of its trees.

/// Type of the flowchart tree that a session runs. The library only tells 0
/// from the other values.
/// \ingroup platform
enum T_E_TreeType
{
    E_TREETYPE_DIAGNOSTIC = 0, ///< a diagnostic tree, the type of a new session
    E_TREETYPE_PROCEDURE = 1,  ///< a procedure tree
    E_TREETYPE_SERVICE = 2     ///< a service tree
};

/// The context of one diagnostic session. History items keep copies of it.
/// \ingroup platform
class VELPLATFORM_API C_SessionContext
{
public:
    /// The context of the session named sessionName: a diagnostic tree, not
    /// critical, no text buffer.
    explicit C_SessionContext(const std::string& sessionName = std::string());
    /// Copies the name, the text buffers and the tree's type and flag.
    C_SessionContext(const C_SessionContext&) = default;
    /// Copies the name, the text buffers and the tree's type and flag.
    C_SessionContext& operator=(const C_SessionContext&) = default;
    virtual ~C_SessionContext() = default;

    /// The session's name: the sender of its pop-ups and the suffix of its
    /// application-data keys.
    const std::string& GetSessionName() const { return m_sSessionName; }
    /// The session's text buffers.
    C_GenericData& GetData() { return m_oData; }
    /// The session's text buffers.
    const C_GenericData& GetData() const { return m_oData; }
    /// The type of the tree the session runs.
    T_E_TreeType GetCurrentTreeType() const { return m_eTreeType; }
    /// Whether the tree the session runs is critical: quit and back
    /// navigation are refused meanwhile.
    bool IsCurrentTreeCritical() const { return m_bCritical; }

    /// Renames the session.
    void SetSessionName(const std::string& name) { m_sSessionName = name; }
    /// Replaces the type of the current tree.
    void SetCurrentTreeType(T_E_TreeType type) { m_eTreeType = type; }
    /// Marks the current tree as critical or not.
    void SetCurrentTreeCritical(bool critical) { m_bCritical = critical; }

private:
    std::string m_sSessionName;
    C_GenericData m_oData;
    T_E_TreeType m_eTreeType = E_TREETYPE_DIAGNOSTIC;
    bool m_bCritical = false;
};
