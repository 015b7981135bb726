// SPDX-License-Identifier: BSL-1.0
#pragma once
// A file's extended attributes on POSIX (its access list among them, as
// system.posix_acl_access), copied from one open file to another.

namespace velcore {

// Gives the file open as to exactly the extended attributes of the file open
// as from: each of from's with its value, and none that from lacks (such as
// an access list inherited from the folder). False when one cannot be read,
// set or removed; to may then hold some of them.
bool CopyExtendedAttributes(int from, int to);

} // namespace velcore
