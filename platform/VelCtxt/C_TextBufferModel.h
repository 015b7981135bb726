// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelCtxt/C_BufferModel.h>

/// A named text variable of the flowcharts. Its bytes are its text.
/// \ingroup platform
class VELPLATFORM_API C_TextBufferModel : public C_BufferModel
{
public:
    /// An empty text.
    C_TextBufferModel() = default;
    /// The text given, all of it selected.
    explicit C_TextBufferModel(const std::string& text) : C_BufferModel(text) {}

    /// Replaces the text.
    void SetText(const std::string& text) { SetBytes(text); }
    /// A copy of the whole text.
    std::string GetText() const { return GetBytes(); }
};
