// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <XMLTraceGen/CTraceRecord.h>

namespace XMLTraceGen {

// The header record of a diagnostic trace: dates, software and hardware
// identity, vehicle interface, vehicle, customer and language.
class VELPLATFORM_API CHeader : public CTraceRecord
{
public:
    // The constructor is private, so outside code obtains a header here, already held by a smart
    // pointer.
    static CSmartPtr<CHeader> CreateInstance();

    // Like the setters below, this passes a field name that must match the constructor's list
    // exactly; the compiler cannot catch a misspelt string.
    void SetDateAndTime(const std::wstring& value) { SetField(L"DateAndTime", value); }
    // C_TraceManager gives its dates and time zone as narrow strings, so a caller must widen them
    // before passing them to these setters.
    void SetStartDateAndTime(const std::wstring& value) { SetField(L"StartDateAndTime", value); }
    void SetEndDateAndTime(const std::wstring& value) { SetField(L"EndDateAndTime", value); }
    void SetTimeZone(const std::wstring& value) { SetField(L"TimeZone", value); }
    void SetHwSerialNb(const std::wstring& value) { SetField(L"HwSerialNb", value); }
    void SetSwVersion(const std::wstring& value) { SetField(L"SwVersion", value); }
    void SetUserGroupId(const std::wstring& value) { SetField(L"UserGroupId", value); }
    void SetUserId(const std::wstring& value) { SetField(L"UserId", value); }
    void SetVCISerialNb(const std::wstring& value) { SetField(L"VCISerialNb", value); }
    void SetVCIType(const std::wstring& value) { SetField(L"VCIType", value); }
    void SetVCIFwVersion(const std::wstring& value) { SetField(L"VCIFwVersion", value); }
    void SetVehBrand(const std::wstring& value) { SetField(L"VehBrand", value); }
    void SetVehModel(const std::wstring& value) { SetField(L"VehModel", value); }
    void SetVehIntName(const std::wstring& value) { SetField(L"VehIntName", value); }
    // The text is passed on as given, with no check of length or format here.
    void SetVIN(const std::wstring& value) { SetField(L"VIN", value); }
    void SetVehRegNb(const std::wstring& value) { SetField(L"VehRegNb", value); }
    void SetCustomerName(const std::wstring& value) { SetField(L"CustomerName", value); }
    void SetCustomerAddress(const std::wstring& value) { SetField(L"CustomerAddress", value); }
    // Mileage is text, unlike the numeric fields of CCell, so the caller chooses its formatting.
    void SetVehKm(const std::wstring& value) { SetField(L"VehKm", value); }
    void SetGeographicalZone(const std::wstring& value) { SetField(L"GeographicalZone", value); }
    void SetWorkshopType(const std::wstring& value) { SetField(L"WorkshopType", value); }
    void SetMisc(const std::wstring& value) { SetField(L"Misc", value); }
    void SetLanguage(const std::wstring& value) { SetField(L"Language", value); }

private:
    // Defined in the source file, so the list of field names can change without recompiling the
    // code that includes this header.
    CHeader();
};

} // namespace XMLTraceGen
