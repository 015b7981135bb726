// SPDX-License-Identifier: BSL-1.0
#include <XMLTraceGen/CHeader.h>

namespace XMLTraceGen {

// Fixes the header's field names and creates instances through a smart pointer. Each name listed
// here is repeated as a string in its setter, so the two must change together.
CHeader::CHeader()
    : CTraceRecord(L"Header", {L"DateAndTime", L"StartDateAndTime", L"EndDateAndTime", L"TimeZone", L"HwSerialNb", L"SwVersion", L"UserGroupId", L"UserId", L"VCISerialNb", L"VCIType", L"VCIFwVersion", L"VehBrand", L"VehModel", L"VehIntName", L"VIN", L"VehRegNb", L"CustomerName", L"CustomerAddress", L"VehKm", L"GeographicalZone", L"WorkshopType", L"Misc", L"Language"})
{
}

CSmartPtr<CHeader> CHeader::CreateInstance()
{
    return CSmartPtr<CHeader>(new CHeader());
}

} // namespace XMLTraceGen
