// SPDX-License-Identifier: BSL-1.0
#pragma once
// The technician's input ended (Ctrl-D, or the end of a pipe) while a
// question waited for its answer: the session cannot go on.
#include <stdexcept>
#include <string>

namespace workshop {

class InputEnded : public std::runtime_error
{
public:
    explicit InputEnded(const std::string& situation)
        : std::runtime_error("the input ended before the " + situation + " was answered; the session stops here")
    {
    }
};

} // namespace workshop
