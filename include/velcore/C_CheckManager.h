// SPDX-License-Identifier: BSL-1.0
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
/// \ingroup core
class VELCORE_API C_CheckManager
{
public:
    /// The application's operation filter: true to let the environment's
    /// operations through.
    typedef bool (*T_OpFilterCallback)(C_ExecutionEnvironment& env);
    /// The application's answer whether operation may run in env; 0 means
    /// not allowed, other values are the application's.
    typedef int (*T_IsOpAllowedCallback)(C_ExecutionEnvironment& env, const std::string& operation);
    /// The application's answer whether the tag, with the attributes of its
    /// element, may run in env; 0 means not allowed.
    typedef int (*T_IsTagAllowedCallback)(C_ExecutionEnvironment& env, const std::string& tag,
                                          const std::map<std::string, std::string>& attributes);

    /// Created on first use with no callback, destroyed at process exit.
    static C_CheckManager& GetInstance();

    /// Copies the three callback pointers.
    C_CheckManager(const C_CheckManager& other);
    /// Takes over other's three callback pointers.
    C_CheckManager& operator=(const C_CheckManager& other);
    virtual ~C_CheckManager();

    /// Registers the operation filter; a null pointer removes it.
    void SetOpFilterCallback(T_OpFilterCallback callback);
    /// Registers the operation check; a null pointer removes it.
    void SetIsOpAllowedCallback(T_IsOpAllowedCallback callback);
    /// Registers the tag check; a null pointer removes it.
    void SetIsTagAllowedCallback(T_IsTagAllowedCallback callback);

    /// The filter's answer; false without a filter.
    bool OperationFilter(C_ExecutionEnvironment& env) const;
    /// The callback's answer, unchanged; without one, 0 (not allowed) after a
    /// pop-up in env's view. Exceptions of a callback pass through.
    int IsOpAllowed(C_ExecutionEnvironment& env, const std::string& operation) const;
    /// The tag check's answer, unchanged; without one, 0 (not allowed) after
    /// the same pop-up. Exceptions of the callback pass through.
    int IsTagAllowed(C_ExecutionEnvironment& env, const std::string& tag,
                     const std::map<std::string, std::string>& attributes) const;

protected:
    /// No callback registered; GetInstance() makes the one instance.
    C_CheckManager();

private:
    /// Tells the technician that the request is not allowed; returns 0.
    int refuse(C_ExecutionEnvironment& env) const;

    T_OpFilterCallback m_pOpFilterCallback;
    T_IsOpAllowedCallback m_pIsOpAllowedCallback;
    T_IsTagAllowedCallback m_pIsTagAllowedCallback;
};
