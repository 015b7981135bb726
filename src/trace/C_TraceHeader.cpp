// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TraceHeader.h>

#include <velcore/ToWideString.h>

#include "core/XmlTraceText.h"
#include "trace/TraceErrorOutput.h"

#include <DebugStream/DebugStream.h>
#include <VelCtxt/C_GlobalContext.h>
#include <VelTraceMngr/C_TraceManager.h>
#include <XMLTraceGen/CHeader.h>

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/Util/Application.h>
#include <Poco/Util/IniFileConfiguration.h>

#include <sstream>

namespace {

using XMLTraceGen::CHeader;
using HeaderSetter = void (CHeader::*)(const std::wstring&);

// Builds the XML header text of a trace when tracing is activated and when it is deactivated. Both
// entry points fetch the dates from the trace manager and hand them to build, which fills a header
// record from the global context and serializes it. The trace manager's complete-header setting
// decides whether many of the fields without a value are set to empty or left out. Vehicle and
// customer fields run through a table that pairs each key with its setter, so a further one needs
// only a new row.
struct S_DataField
{
    const char* m_pKey;
    HeaderSetter m_pSetter;
};

// The vehicle and customer fields, in the order they are set.
const S_DataField kVehicleFields[] = {
    {"BrandName", &CHeader::SetVehBrand},         {"CommercialName", &CHeader::SetVehModel},
    {"InternalName", &CHeader::SetVehIntName},    {"VIN", &CHeader::SetVIN},
    {"LicensePlate", &CHeader::SetVehRegNb},      {"CustomerName", &CHeader::SetCustomerName},
    {"CustomerAddress", &CHeader::SetCustomerAddress}, {"KM", &CHeader::SetVehKm},
};

} // namespace

C_TraceHeader::C_TraceHeader() = default;
C_TraceHeader::C_TraceHeader(const C_TraceHeader&) = default;
C_TraceHeader& C_TraceHeader::operator=(const C_TraceHeader&) = default;
C_TraceHeader::~C_TraceHeader() = default;

void C_TraceHeader::buildForActivation(C_GlobalContext& globalContext, std::string& header)
{
    C_TraceManager& traceManager = C_TraceManager::GetInstance();
    // Called before the getters so that they see the updated start date.
    traceManager.UpdateStartDate();
    std::string date;
    std::string startDate;
    traceManager.GetTraceStartDate(date);
    traceManager.GetTraceFixedStartDate(startDate);
    // The end date is passed empty, and build sets the field all the same.
    build(globalContext, date, startDate, std::string(), header);
}

// Does not update the start date, unlike activation, so the header still carries the start of the
// trace that is ending.
void C_TraceHeader::buildForDeactivation(C_GlobalContext& globalContext, std::string& header)
{
    C_TraceManager& traceManager = C_TraceManager::GetInstance();
    std::string date;
    std::string startDate;
    std::string endDate;
    traceManager.GetTraceStartDate(date);
    traceManager.GetTraceFixedStartDate(startDate);
    traceManager.GetTraceFixedEndDate(endDate);
    build(globalContext, date, startDate, endDate, header);
}

void C_TraceHeader::build(C_GlobalContext& globalContext, const std::string& dateAndTime,
                          const std::string& startDateAndTime, const std::string& endDateAndTime,
                          std::string& header)
{
    // header is assigned only after the record is filled and serialized, so if the XML runtime
    // fails, it keeps what the caller passed in.
    try
    {
        CSmartPtr<CHeader> record = CHeader::CreateInstance();
        C_TraceManager& traceManager = C_TraceManager::GetInstance();
        // Only the value 1 asks for a complete header; other non-zero values do not.
        const bool complete = traceManager.GetCompleteHeader() == 1;

        record->SetDateAndTime(ToWideString(dateAndTime));
        record->SetStartDateAndTime(ToWideString(startDateAndTime));
        record->SetEndDateAndTime(ToWideString(endDateAndTime));
        std::string zone;
        traceManager.GetTimeZone(zone);
        record->SetTimeZone(ToWideString(zone));

        const int serial = globalContext.GetHwSerialNb();
        // Serial number 0 counts as no value: it is left out of a short header but written as "0"
        // in a complete one.
        if (complete || serial != 0)
        {
            std::ostringstream text;
            text << serial;
            record->SetHwSerialNb(ToWideString(text.str()));
        }

        C_ApplicationData& appData = globalContext.GetApplicationData();
        record->SetSwVersion(ToWideString(appData.getAppData("VERSION")));
        if (complete)
        {
            record->SetUserGroupId(std::wstring());
            record->SetUserId(std::wstring());
        }
        const std::string vciSerial = appData.getAppData("VCI_SERIAL");
        if (complete || !vciSerial.empty())
            record->SetVCISerialNb(ToWideString(vciSerial));
        const std::string vciType = appData.getAppData("VCI_TYPE");
        if (complete || !vciType.empty())
            record->SetVCIType(ToWideString(vciType));
        const std::string vciFirmware = appData.getAppData("VCI_FW_VERSION");
        // Tested without the complete flag: an empty firmware version is left out of both kinds of
        // header.
        if (!vciFirmware.empty())
            record->SetVCIFwVersion(ToWideString(vciFirmware));

        C_VehicleData& vehicle = globalContext.GetVehicleData();
        std::string value;
        for (const S_DataField& field : kVehicleFields)
        {
            // Cleared for each key: a context library may leave the string
            // as it was for a key the vehicle lacks.
            value.clear();
            vehicle.getVehData(field.m_pKey, value);
            // For a vehicle without "KM", a complete header gets an empty field and a short one
            // gets none.
            if (complete || !value.empty())
                (record.get()->*field.m_pSetter)(ToWideString(value));
        }

        if (complete)
        {
            record->SetGeographicalZone(std::wstring());
            record->SetWorkshopType(std::wstring());
            record->SetMisc(std::wstring());
        }
        std::string language;
        // Poco failures are handled inside, where they leave the string empty, so an unreadable
        // language costs this one field and not the header.
        readLanguage(language);
        if (!language.empty())
            record->SetLanguage(ToWideString(language));

        header = velcore::XmlTraceText(*record);
        record.Release();
    }
    catch (const LtXmlLib5::CLtException& e)
    {
        velcore::PrintTraceError(e.GetFullMessage());
    }
}

void C_TraceHeader::readLanguage(std::string& language)
{
    try
    {
        // The two keys are read inside the try as well: expanding a value
        // that refers to itself ("${...}") throws, and the header is then
        // built without a language like for any other reading failure.
        const Poco::Util::AbstractConfiguration& config = Poco::Util::Application::instance().config();
        const std::string file = config.getString("COMMON_DATA.DATA_LANGUAGE_FILE", "");
        const std::string location = config.getString("COMMON_DATA.DATA_LANGUAGE_LOCATION", "");
        // Both values are needed, the first as the path of an INI file and the second as the key
        // to look up in it. The "" defaults make a missing entry end here quietly instead of
        // throwing.
        if (file.empty() || location.empty())
            return;
        // The file is read whole before it is parsed: the INI parser loops
        // for ever on a stream whose reads fail (a directory, for example).
        Poco::FileInputStream stream(file);
        std::string text;
        Poco::StreamCopier::copyToString(stream, text);
        // Copying simply stops when a read fails, so the stream has to be asked afterwards.
        // Reaching the end of the file does not set bad(), so a normal read passes.
        if (stream.bad())
            throw Poco::ReadFileException(file);
        std::istringstream content(text);
        // A Poco configuration is reference counted and starts with one reference, which AutoPtr
        // takes over and releases, also when load throws.
        Poco::AutoPtr<Poco::Util::IniFileConfiguration> ini(new Poco::Util::IniFileConfiguration());
        ini->load(content);
        // INI values are addressed as section.key, so for an entry inside a section location must
        // name both, as in "General.Language". An unknown key gives an empty string.
        language = ini->getString(location, "");
    }
    catch (const Poco::Exception& e)
    {
        DebugStream::acqFlux(nullptr) << "C_TraceHeader::readLanguage failure: " << e.displayText() << dbgstrm_endl;
        language = "";
    }
}
