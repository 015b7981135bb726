// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <win32/apitypes.h>

#include <cstddef>

/// Loads one dynamic library at run time, looks its entry points up by name
/// and unloads it. Hosts derive their own loaders from it. A loader belongs
/// to one thread at a time.
///
/// A loader owns its library: it is not copied (two owners would free it
/// twice); it moves, and the moved-from loader is then empty.
/// \ingroup config
class VELCORE_API C_LibraryRunTimeLinker
{
public:
    VELWIN32_API_TYPES
    /// Nothing loaded.
    C_LibraryRunTimeLinker();
    /// Constructs, then LoadLib(fileName); a failed load leaves it empty.
    explicit C_LibraryRunTimeLinker(const char* fileName);
    /// UnloadLib().
    virtual ~C_LibraryRunTimeLinker();

    C_LibraryRunTimeLinker(const C_LibraryRunTimeLinker&) = delete;
    C_LibraryRunTimeLinker& operator=(const C_LibraryRunTimeLinker&) = delete;
    /// Takes other's library; other is empty afterwards.
    C_LibraryRunTimeLinker(C_LibraryRunTimeLinker&& other) noexcept;
    /// Unloads this loader's library, then takes other's.
    C_LibraryRunTimeLinker& operator=(C_LibraryRunTimeLinker&& other) noexcept;

    /// Loads the library fileName (a path, or a name the system looks up).
    /// False when a library is loaded already (silently; it stays) or the
    /// system cannot load it; the latter is logged on the stream
    /// ".\src\C_LibraryRunTimeLinker" with the system's error code and text.
    bool LoadLib(const char* fileName);
    /// Unloads the library, if one is loaded. Entry points found before are
    /// invalid from then on.
    void UnloadLib();

    /// CreateMutexW(attributes, initialOwner, name): a mutex, named ones
    /// shared across processes, or null. The caller owns the handle
    /// (CloseHandle). Uses nothing of the object.
    void* CreateLibraryMutex(SECURITY_ATTRIBUTES* attributes, int initialOwner, const wchar_t* name);

protected:
    /// Whether a library is loaded.
    bool IsLibLoaded() const;
    /// Copies the file name given to the loading LoadLib, with its NUL, into
    /// destination; an empty text when nothing is loaded. destination must
    /// hold the whole name: prefer the overload with a size.
    void GetLibFileName(char* destination) const;
    /// The same, writing at most size characters including the NUL (none
    /// when size is 0): a longer name is cut. Returns whether the whole name
    /// fit.
    bool GetLibFileName(char* destination, std::size_t size) const;
    /// The entry point procName of the library, or null when it exports no
    /// such name or nothing is loaded.
    FARPROC LoadProc(const char* procName) const;

private:
    char* m_pLibFileName;
    HMODULE m_hModule;
};
