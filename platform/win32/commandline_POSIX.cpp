// SPDX-License-Identifier: BSL-1.0
#include <win32/childprocess_POSIX.h>
#include <win32/codepage.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace velwin32 {
namespace detail {

namespace {

// Splits Windows command lines into arguments and finds the program file to run. Both splitters
// end in ParseArguments, which moves one cursor through the text and takes a word at a time from
// ParseArgument; SplitCommandLine first reads the program name by its own simpler rules.
// FindProgram builds candidate paths with AbsolutePath and tests them with IsExecutableFile, which
// gives the reason for a refusal as an errno value.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One argument from p on, by the argument rules; p ends after it.
std::string ParseArgument(const char*& p)
{
    std::string argument;
    bool inQuotes = false;
    for (;;)
    {
        bool copyChar = true;
        std::size_t backslashes = 0;
        // The backslashes are only counted here, since their meaning depends on whether a quote
        // follows.
        while (*p == '\\')
        {
            ++p;
            ++backslashes;
        }
        if (*p == '"')
        {
            // After an odd number the quote is copied as text: three backslashes and a quote give
            // one backslash and a quote. After four, two backslashes are written and the quote
            // opens or closes a group.
            if (backslashes % 2 == 0)
            {
                if (inQuotes && p[1] == '"')
                    ++p; // "" inside quotes: the second one is kept
                else
                {
                    copyChar = false;
                    inQuotes = !inQuotes;
                }
            }
            backslashes /= 2;
        }
        argument.append(backslashes, '\\');
        // Tested after the backslashes are written, so those at the end of a word are kept. The
        // end of the text also ends a group whose quote was never closed.
        if (*p == '\0' || (!inQuotes && IsBlank(*p)))
            return argument;
        if (copyChar)
            argument += *p;
        ++p;
    }
}

void ParseArguments(const char* p, std::vector<std::string>& out)
{
    for (;;)
    {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            return;
        // The cursor stands on a character that is neither blank nor the terminator, so every call
        // moves it on and the loop ends. A bare pair of quotes adds an empty argument.
        out.push_back(ParseArgument(p));
    }
}

bool IsExecutableFile(const std::string& path, int& errorCode)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
    {
        errorCode = errno;
        return false;
    }
    // Directories often carry the execute permission too, so access alone would let them through.
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    {
        errorCode = EACCES;
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> out;
    if (!commandLine)
        return out;
    const char* p = commandLine;
    while (IsBlank(*p))
        ++p;
    if (*p == '\0')
        return out;
    // The program name: quotes group and vanish, backslashes are plain.
    std::string program;
    bool inQuotes = false;
    // Quotes may open in the middle of the name: "C:\a b"\x.exe gives C:\a b\x.exe.
    for (; *p != '\0' && (inQuotes || !IsBlank(*p)); ++p)
    {
        if (*p == '"')
            inQuotes = !inQuotes;
        else
            program += *p;
    }
    out.push_back(program);
    ParseArguments(p, out);
    return out;
}

std::vector<std::string> SplitArguments(const char* arguments)
{
    std::vector<std::string> out;
    if (arguments)
        ParseArguments(arguments, out);
    return out;
}

std::string AbsolutePath(const std::string& path, const char* baseDir)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string base;
    // The base may itself be relative. The inner call passes null, so it uses the current
    // directory and the recursion stops there: with base sub in /home, the path x becomes
    // /home/sub/x.
    if (baseDir && *baseDir)
        base = AbsolutePath(baseDir, nullptr);
    else
    {
        // With a null buffer getcwd allocates the text, so it is freed here; after a failure free
        // gets null and does nothing.
        char* current = getcwd(nullptr, 0);
        base = current ? current : "/";
        std::free(current);
    }
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + path;
}

std::string FindProgram(const std::string& name, const char* baseDir, int& errorCode)
{
    // A successful search leaves this value in place, so the caller must judge by the returned
    // path, not by errorCode.
    errorCode = ENOENT;
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
    {
        const std::string path = AbsolutePath(name, baseDir);
        return IsExecutableFile(path, errorCode) ? path : std::string();
    }
    const char* searchPath = std::getenv("PATH");
    const std::string directories = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    bool denied = false;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = directories.find(':', start);
        // A colon at the very end leaves start at the length of the text, where substr is still
        // valid and gives one last empty entry.
        std::string directory = directories.substr(start, end == std::string::npos ? end : end - start);
        // An empty entry names the current directory, as for execvp.
        const std::string path = AbsolutePath(directory.empty() ? name : directory + "/" + name, nullptr);
        int error = 0;
        if (IsExecutableFile(path, error))
            return path;
        // A file that may not be run does not end the search, since a later directory may hold a
        // usable one. It is only remembered, so that EACCES is reported if nothing is found.
        denied = denied || error == EACCES;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    errorCode = denied ? EACCES : ENOENT;
    return std::string();
}

std::optional<std::string> SystemText(const char* ansi)
{
    if (!ansi)
        return std::nullopt;
    return velwin32::Windows1252ToUtf8(ansi);
}

} // namespace detail
} // namespace velwin32
