// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the one way the library turns a trace object into the XML text it
// sends to the trace manager (no banner, no declaration, UTF-8, LF, default
// context, no compression). May throw LtXmlLib5::CLtException.
#include <LtXmlLib5/LtXmlLib5.h>

#include <string>

namespace velcore {
std::string XmlTraceText(const LtXmlLib5::CXmlObjectBase& object);
} // namespace velcore
