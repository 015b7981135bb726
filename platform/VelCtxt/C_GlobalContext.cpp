// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_GlobalContext.h>

// Destroys the data members in reverse order of declaration, the vehicle data last.
C_GlobalContext::~C_GlobalContext() = default;
