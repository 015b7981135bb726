// SPDX-License-Identifier: BSL-1.0
#include "core/XmlTraceText.h"

namespace velcore {

// Serializes a trace object in memory and hands the XML back as a string.
std::string XmlTraceText(const LtXmlLib5::CXmlObjectBase& object)
{
    LtXmlLib5::NoBanner();
    const LtXmlLib5::CBinaryData data =
        object.ToXmlStream(false, false, static_cast<LtXmlLib5::XmlEncoding>(1), static_cast<LtXmlLib5::EOLType>(1),
                           LtXmlLib5::CXmlSerializationContext::m_defaultContext,
                           static_cast<LtXmlLib5::CompressionType>(0));
    // The explicit length means no terminating zero is needed; the copy outlives data.
    return std::string(reinterpret_cast<const char*>(data.GetData()), data.GetLength());
}

} // namespace velcore
