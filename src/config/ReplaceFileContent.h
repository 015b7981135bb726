#pragma once
// Safe replacement of a file's content.
#include <functional>
#include <string>

namespace velcore {

// What a replacement came to.
enum class ReplaceOutcome
{
    Replaced,       // the file now holds the new content
    NotRegularFile, // the name (after its links) is a directory, device, FIFO or socket: left alone
    CheckFailed,    // the written content did not pass the caller's check: the file is left as it was
    WriteFailed,    // the temporary could not be written, flushed or renamed: the file is left as it was
};

// Reads the written temporary file (its name is the argument) and says
// whether it may replace the original.
using ReplaceCheck = std::function<bool(const std::string& temporaryPath)>;

// Writes content to path so that path holds either its old content or all
// of the new one, never a part. Symbolic links are followed: the file they
// name is replaced and the links stay. Only a regular file (or a name that
// does not exist yet) is replaced. The text goes into a new temporary file
// beside the final file, readable by its owner only while it is written; it
// is flushed, passed to check (when given), given the owner, group and
// permissions of the file it replaces (a new file: those a plain create
// would give), and renamed over the file, whose folder is then flushed. On
// any failure the temporary is removed and the file is left as it was. A
// successful replace also removes the temporaries that writers killed
// before finishing left beside the same file.
ReplaceOutcome ReplaceFileContent(const std::string& path, const std::string& content,
                                  const ReplaceCheck& check = ReplaceCheck());

// The name of a temporary file beside path, unique within this process and
// across processes, and recognisable as ours:
// path + ".velcore." + process id + "." + counter + ".tmp".
std::string TemporaryNameBeside(const std::string& path);

// Whether name (a file name without folder) is a temporary that
// TemporaryNameBeside gave for a file named base; its process id goes to pid.
bool IsTemporaryOf(const std::string& name, const std::string& base, unsigned long& pid);

} // namespace velcore
