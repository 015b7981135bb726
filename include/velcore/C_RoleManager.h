// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/S_Category.h>
#include <velcore/S_Role.h>

#include <Poco/Mutex.h>

#include <string>
#include <vector>

class C_ApplicationData;

/// The roles and categories of the procedures the host runs. Entries of all
/// sessions share one role stack and one category stack (oldest first); the
/// newest entry of a session is published in the application data under keys
/// made of a prefix and the session name ("Role_S1", "RoleDescr_S1",
/// "FunctionStatus_S1", "Category_S1", "CategoryDescr_S1",
/// "PreviousCategory_S1", "PreviousCategoryDescr_S1"). Keys are written only
/// when their value changes, except the two "Previous" keys. A published
/// role writes a role start record to the "Content.Role" trace when stacked
/// and a role end record when unstacked.
///
/// Threads: the role operations hold the recursive s_RoleManagerMutex for
/// their whole run. The category operations and the two flag setters take no
/// lock; the host must not call them concurrently with each other. The first
/// GetInstance() must complete before any concurrent use.
/// \ingroup trace
class VELCORE_API C_RoleManager
{
public:
    /// The process-wide instance: empty stacks, both show flags true.
    static C_RoleManager& GetInstance();
    /// Frees the records of both stacks.
    virtual ~C_RoleManager();
    /// Copies duplicate the records: each manager owns and frees its own.
    C_RoleManager(const C_RoleManager& other);
    /// Frees this manager's records, then takes duplicates of other's and
    /// its two flags.
    C_RoleManager& operator=(const C_RoleManager& other);

    /// When set (the default), a new role or category is appended, after a
    /// backslash, to the path published for the session; otherwise it
    /// replaces it. They take effect at the next stacking.
    void SetShowPreviousRoles(bool show);
    /// The same choice for categories: appended to the session's published
    /// category path, or replacing it.
    void SetShowPreviousCategories(bool show);

    /// Pushes a role entry. A non-empty role is published: its path goes to
    /// "Role_", the description to "RoleDescr_", an empty status to
    /// "FunctionStatus_", and a role start record is traced.
    void StackRole(const std::string& session, C_ApplicationData& appData, const std::string& role,
                   const std::string& description);
    /// Removes the session's newest role entry (tracing its end when it was
    /// published) and publishes the session's next entry. When the stack
    /// becomes empty the keys keep their values; when only other sessions'
    /// entries remain the session's three keys are emptied. No entry of the
    /// session: nothing happens.
    void UnstackRole(const std::string& session, C_ApplicationData& appData);
    /// Sets the status of the session's newest entry with a non-empty path
    /// and publishes it; without such an entry nothing happens.
    void SetFunctionStatus(const std::string& session, C_ApplicationData& appData, const std::string& status);

    /// Pushes a category entry of types joined with "$" and descriptions
    /// joined with "$". A non-empty type list is published to "Category_" and
    /// "CategoryDescr_".
    void StackType(const std::string& session, C_ApplicationData& appData, const std::vector<std::string>& types,
                   const std::vector<std::string>& descriptions);
    /// Removes the session's newest category entry; a published one is first
    /// written to the two "Previous" keys. Then publishes as UnstackRole does.
    void UnstackType(const std::string& session, C_ApplicationData& appData);

    /// Write a role start (path and description) or role end (path and
    /// status) record from the session's published keys, when the
    /// "Content.Role" trace is enabled.
    void TraceRoleStart(const std::string& session, C_ApplicationData& appData) const;
    /// Writes a role end record (the session's published role path and
    /// function status) when the "Content.Role" trace is enabled.
    void TraceRoleEnd(const std::string& session, C_ApplicationData& appData) const;

    /// The session's newest role entry, or end(). The position is valid only
    /// until the role stack next changes.
    std::vector<S_Role*>::iterator FindLastRole(const std::string& session);
    /// The session's newest role entry with a non-empty path, or null.
    S_Role* FindNonEmptyRole(const std::string& session);
    /// The session's newest category entry, or end().
    std::vector<S_Category*>::iterator FindLastCategory(const std::string& session);
    /// The session's newest category entry, or null.
    S_Category* GetLastCategory(const std::string& session);

protected:
    C_RoleManager();

private:
    void FreeRecords();

    std::vector<S_Role*> m_vRoles;
    std::vector<S_Category*> m_vCategories;
    bool m_bShowPreviousRoles;
    bool m_bShowPreviousCategories;

    static Poco::Mutex s_RoleManagerMutex;
};
