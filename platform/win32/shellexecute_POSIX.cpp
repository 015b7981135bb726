// SPDX-License-Identifier: BSL-1.0
#include <win32/childprocess_POSIX.h>
#include <win32/crt.h>
#include <win32/error.h>
#include <win32/process.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using velwin32::detail::ChildProcess;

namespace {

// Sets both error channels, hInstApp and the last error, and returns FALSE so that a caller can
// fail in one statement.
BOOL Fail(SHELLEXECUTEINFOA* info, int shellError, DWORD error)
{
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(shellError));
    SetLastError(error);
    return FALSE;
}

int ShellErrorFor(DWORD error)
{
    switch (error)
    {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    default: return SE_ERR_NOASSOC;
    }
}

} // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo)
{
    // With a wrong size the layout of the structure is unknown, so this failure does not go
    // through Fail and leaves hInstApp untouched.
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOA))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before the first use of Fail, so a failed call never leaves an old handle in the
    // structure.
    pExecInfo->hProcess = nullptr;
    if (pExecInfo->lpVerb && *pExecInfo->lpVerb && _stricmp(pExecInfo->lpVerb, "open") != 0)
        return Fail(pExecInfo, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    if (!pExecInfo->lpFile || !*pExecInfo->lpFile)
        return Fail(pExecInfo, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    // From here on every text is UTF-8, as the system takes it.
    const std::optional<std::string> directoryText = velwin32::detail::SystemText(pExecInfo->lpDirectory);
    // An empty directory counts as none. The pointer refers to directoryText, which must therefore
    // live until Spawn has run.
    const char* directory = directoryText && !directoryText->empty() ? directoryText->c_str() : nullptr;
    const std::string parameters = velwin32::detail::SystemText(pExecInfo->lpParameters).value_or("");
    struct stat info{};
    if (directory && (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)))
        return Fail(pExecInfo, SE_ERR_PNF, ERROR_PATH_NOT_FOUND);

    const std::string file = *velwin32::detail::SystemText(pExecInfo->lpFile);
    // For example, tool with the directory /opt/app is looked for as /opt/app/tool.
    const std::string target = velwin32::detail::AbsolutePath(file, directory);
    std::string program;
    std::vector<std::string> argv;
    int error = 0;
    if (stat(target.c_str(), &info) == 0)
    {
        // The test for a regular file is needed because folders usually carry the execute
        // permission too and would otherwise be run.
        if (S_ISREG(info.st_mode) && access(target.c_str(), X_OK) == 0)
        {
            program = target;
            // argv[0] keeps the name as the caller wrote it, while program holds the absolute
            // path. The parameters follow it: "-n 5" adds two arguments.
            argv.push_back(file);
            for (std::string& argument : velwin32::detail::SplitArguments(parameters.c_str()))
                argv.push_back(std::move(argument));
        }
        else
        {
            // A document or folder: the desktop's opener decides. The path
            // is absolute, so it can never be taken for an option.
            program = velwin32::detail::FindProgram("xdg-open", nullptr, error);
            if (program.empty())
                return Fail(pExecInfo, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
            // lpParameters is not passed on when a document or folder is opened.
            argv = {"xdg-open", target};
        }
    }
    else if (file.find('/') == std::string::npos)
    {
        program = velwin32::detail::FindProgram(file, nullptr, error);
        if (program.empty())
        {
            // The errno value is translated first because ShellErrorFor works on Windows error
            // codes; ERROR_FILE_NOT_FOUND, for one, becomes SE_ERR_FNF.
            velwin32::SetLastErrorFromErrno(error);
            return Fail(pExecInfo, ShellErrorFor(GetLastError()), GetLastError());
        }
        argv.push_back(file);
        for (std::string& argument : velwin32::detail::SplitArguments(parameters.c_str()))
            argv.push_back(std::move(argument));
    }
    else
        return Fail(pExecInfo, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);

    // No environment block is given and no handles are passed on, as with bInheritHandles FALSE in
    // CreateProcessA.
    std::shared_ptr<ChildProcess> child = ChildProcess::Spawn(program, argv, nullptr, directory, false);
    if (!child)
        return Fail(pExecInfo, ShellErrorFor(GetLastError()), GetLastError());
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    // The handle is created only on request, since the caller then has to close it.
    if (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS)
        pExecInfo->hProcess = velwin32::RegisterHandle(new velwin32::detail::ProcessObject(child, false));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
