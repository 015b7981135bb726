// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

class C_GlobalContext;

/// Builds the header record that opens and closes a diagnostic trace: dates
/// and time zone from the trace manager, hardware serial number, software
/// version, vehicle interface, vehicle and customer data, and the language
/// read from the INI file that the host application's configuration names
/// (COMMON_DATA.DATA_LANGUAGE_FILE, key COMMON_DATA.DATA_LANGUAGE_LOCATION).
/// While the trace manager's complete-header setting is 1, fields are written
/// even when empty. The host writes the text where it wants.
///
/// Stateless; a Poco::Util::Application must exist while a header is built.
/// \ingroup trace
class VELCORE_API C_TraceHeader
{
public:
    /// Holds nothing: every build starts from a fresh record.
    C_TraceHeader();
    /// Copies nothing.
    C_TraceHeader(const C_TraceHeader& other);
    /// Copies nothing.
    C_TraceHeader& operator=(const C_TraceHeader& other);
    virtual ~C_TraceHeader();

    /// Restarts the trace manager's start date, then builds the header with
    /// the start date, the fixed start date and an empty end date. Changes
    /// the trace manager: one thread at a time.
    void buildForActivation(C_GlobalContext& globalContext, std::string& header);
    /// Builds the header with the start date, the fixed start and the fixed
    /// end date.
    void buildForDeactivation(C_GlobalContext& globalContext, std::string& header);

private:
    /// On success the XML text replaces header; when the XML trace runtime
    /// fails, "Error - <message>" goes to standard output and header is left
    /// as it was.
    void build(C_GlobalContext& globalContext, const std::string& dateAndTime, const std::string& startDateAndTime,
               const std::string& endDateAndTime, std::string& header);
    /// Leaves language unchanged when either configuration key is empty; a
    /// file that cannot be read, or a key whose value cannot be expanded, is
    /// logged and gives an empty language.
    void readLanguage(std::string& language);
};
