// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_SessionContext.h>

// Starts a session from its name; the member initialisers in the class supply the rest.
C_SessionContext::C_SessionContext(const std::string& sessionName) : m_sSessionName(sessionName) {}
