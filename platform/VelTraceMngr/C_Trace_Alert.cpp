// SPDX-License-Identifier: BSL-1.0
#include <VelTraceMngr/C_Trace_Alert.h>

#include <Poco/Logger.h>
#include <Poco/Message.h>

// Sends an alert to a named Poco logger at warning priority. Every exception is swallowed, so a
// logging failure cannot disturb the caller.
void C_Trace_Alert::log(const std::string& text)
{
    try
    {
        Poco::Logger& logger = Poco::Logger::get("C_Trace_Alert");
        if (logger.warning())
            logger.log(Poco::Message("C_Trace_Alert", text, Poco::Message::PRIO_WARNING));
    }
    catch (...)
    {
    }
}
