// SPDX-License-Identifier: BSL-1.0
#pragma once
// Text for SgmlStrings in an exact-size buffer with no terminator after it,
// so that the sanitizer run catches any read past the slice.
#include <velcore/SgmlString.h>

#include <cstring>
#include <memory>
#include <string>

namespace velcore_test {

class SgmlText
{
public:
    explicit SgmlText(const std::string& text)
        : m_pBuffer(new char[text.size() ? text.size() : 1]), m_lLength(static_cast<long>(text.size()))
    {
        std::memcpy(m_pBuffer.get(), text.data(), text.size());
    }
    const char* Begin() const { return m_pBuffer.get(); }
    long Length() const { return m_lLength; }
    SgmlString Slice() const { return SgmlString(Begin(), m_lLength); }

private:
    std::unique_ptr<char[]> m_pBuffer;
    long m_lLength;
};

} // namespace velcore_test
