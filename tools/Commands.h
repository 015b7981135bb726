// SPDX-License-Identifier: BSL-1.0
#pragma once
// The commands of the tool, one a source file.
#include "ToolCommand.h"

#include <memory>

namespace velcore_tool {

std::unique_ptr<ToolCommand> MakeXPathCommand();
std::unique_ptr<ToolCommand> MakeCryptCommand();
std::unique_ptr<ToolCommand> MakeCipherCommand();
std::unique_ptr<ToolCommand> MakeConvertCommand();
std::unique_ptr<ToolCommand> MakeProcCommand();
std::unique_ptr<ToolCommand> MakeWindowsCommand();

} // namespace velcore_tool
