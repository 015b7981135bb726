#pragma once
#include <VelCtxt/C_BufferModel.h>

// A named text variable of the flowcharts. Its bytes are its text.
class VELPLATFORM_API C_TextBufferModel : public C_BufferModel
{
public:
    C_TextBufferModel() = default;
    explicit C_TextBufferModel(const std::string& text) : C_BufferModel(text) {}

    void SetText(const std::string& text) { SetBytes(text); }
    std::string GetText() const { return GetBytes(); }
};
