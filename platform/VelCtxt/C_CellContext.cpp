// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_CellContext.h>

// Supplies the destructor's definition; the class holds only a flag, so nothing needs releasing.
C_CellContext::~C_CellContext() = default;
