#pragma once
// Safe replacement of a file's content.
#include <string>

namespace velcore {

// Writes content to path so that path holds either its old content or all
// of the new one, never a part: the text goes into a new temporary file
// beside path, is flushed to disk and is then renamed over path. On any
// failure the temporary file is removed and path is left as it was. An
// existing file keeps its permission bits. Returns whether path now holds
// content.
bool ReplaceFileContent(const std::string& path, const std::string& content);

// The name of a temporary file beside path, unique within this process and
// across processes: path + "." + process id + "." + counter + ".tmp".
std::string TemporaryNameBeside(const std::string& path);

} // namespace velcore
