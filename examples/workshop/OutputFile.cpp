// SPDX-License-Identifier: BSL-1.0
#include "OutputFile.h"

namespace workshop {
namespace output_file {

// Empties the fixed buffer through WriteSome, carrying on after a partial write, and resets the
// put area only once all bytes are out.
bool OutputBuffer::Flush()
{
    const char* next = pbase();
    while (next < pptr())
    {
        const std::size_t written = WriteSome(next, static_cast<std::size_t>(pptr() - next));
        if (written == 0)
            return false;
        next += written;
    }
    setp(m_acBuffer, m_acBuffer + sizeof m_acBuffer);
    return true;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c)
{
    if (!Flush())
        return traits_type::eof();
    // The flush has made room for c; an eof argument asks for the flush alone.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

} // namespace output_file
} // namespace workshop
