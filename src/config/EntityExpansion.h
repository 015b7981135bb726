// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal: the size of a libxml2 document's text with its entity
// references expanded, as XPath string values and casts expand them.
#include <cstdint>

struct _xmlDoc;

namespace velcore {

// Whether the text of document (text and CDATA content, attribute values,
// comments and processing instructions), each entity reference counted as
// the text it stands for and entities within entities expanded in turn,
// stays within limit bytes. The count stops as soon as it passes limit, so
// it costs about the size of the tree whatever the references stand for.
bool ExpandedTextWithin(const _xmlDoc& document, std::uint64_t limit);

} // namespace velcore
