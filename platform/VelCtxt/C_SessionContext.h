#pragma once
#include <VelCtxt/C_GenericData.h>

#include <string>

// Type of the flowchart tree that a session runs. The library only tells 0
// from the other values.
enum T_E_TreeType
{
    E_TREETYPE_DIAGNOSTIC = 0,
    E_TREETYPE_PROCEDURE = 1,
    E_TREETYPE_SERVICE = 2
};

// The context of one diagnostic session. History items keep copies of it.
class VELPLATFORM_API C_SessionContext
{
public:
    explicit C_SessionContext(const std::string& sessionName = std::string());
    C_SessionContext(const C_SessionContext&) = default;
    C_SessionContext& operator=(const C_SessionContext&) = default;
    virtual ~C_SessionContext() = default;

    const std::string& GetSessionName() const { return m_sSessionName; }
    C_GenericData& GetData() { return m_oData; }
    const C_GenericData& GetData() const { return m_oData; }
    T_E_TreeType GetCurrentTreeType() const { return m_eTreeType; }
    bool IsCurrentTreeCritical() const { return m_bCritical; }

    void SetSessionName(const std::string& name) { m_sSessionName = name; }
    void SetCurrentTreeType(T_E_TreeType type) { m_eTreeType = type; }
    void SetCurrentTreeCritical(bool critical) { m_bCritical = critical; }

private:
    std::string m_sSessionName;
    C_GenericData m_oData;
    T_E_TreeType m_eTreeType = E_TREETYPE_DIAGNOSTIC;
    bool m_bCritical = false;
};
