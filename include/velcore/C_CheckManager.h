#pragma once
#include <velcore/VelCoreExport.h>

#include <map>
#include <string>

class C_ExecutionEnvironment;

/// The process-wide switchboard for the application's decisions whether an
/// operation or a tag may run. The application registers up to three
/// callbacks (plain function pointers, not owned); the check manager forwards
/// each question to the matching one. Without a callback, the operation
/// filter says no, and operations and tags are refused after a "@P131-ENGINE"
/// pop-up. It takes no lock: register the callbacks before any thread asks,
/// and do not replace them while checks may run.
class VELCORE_API C_CheckManager
{
public:
    typedef bool (*T_OpFilterCallback)(C_ExecutionEnvironment& env);
    typedef int (*T_IsOpAllowedCallback)(C_ExecutionEnvironment& env, const std::string& operation);
    typedef int (*T_IsTagAllowedCallback)(C_ExecutionEnvironment& env, const std::string& tag,
                                          const std::map<std::string, std::string>& attributes);

    /// Created on first use with no callback, destroyed at process exit.
    static C_CheckManager& GetInstance();

    /// Copies the three callback pointers.
    C_CheckManager(const C_CheckManager& other);
    C_CheckManager& operator=(const C_CheckManager& other);
    virtual ~C_CheckManager();

    /// A null pointer removes the callback.
    void SetOpFilterCallback(T_OpFilterCallback callback);
    void SetIsOpAllowedCallback(T_IsOpAllowedCallback callback);
    void SetIsTagAllowedCallback(T_IsTagAllowedCallback callback);

    /// The filter's answer; false without a filter.
    bool OperationFilter(C_ExecutionEnvironment& env) const;
    /// The callback's answer, unchanged; without one, 0 (not allowed) after a
    /// pop-up in env's view. Exceptions of a callback pass through.
    int IsOpAllowed(C_ExecutionEnvironment& env, const std::string& operation) const;
    int IsTagAllowed(C_ExecutionEnvironment& env, const std::string& tag,
                     const std::map<std::string, std::string>& attributes) const;

protected:
    C_CheckManager();

private:
    /// Tells the technician that the request is not allowed; returns 0.
    int refuse(C_ExecutionEnvironment& env) const;

    T_OpFilterCallback m_pOpFilterCallback;
    T_IsOpAllowedCallback m_pIsOpAllowedCallback;
    T_IsTagAllowedCallback m_pIsTagAllowedCallback;
};
