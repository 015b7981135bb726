// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NavHistoryItem.h>

// Holds one entry of the navigation history: a label, a visibility flag, a start marker and a
// restore behaviour, plus a nested vehicle record that itself contains an ECU record. The nested
// records are plain values, so storing a vehicle record copies the ECU record inside it as well.
// Getters that return references point into the entry and show later changes. C_NavigationHistory
// holds entries by pointer, reads Visible for its searches and calls prePop when it deletes the
// last one.
C_NavHistoryItem::C_ECUHistory::C_ECUHistory() = default;
C_NavHistoryItem::C_ECUHistory::C_ECUHistory(const C_ECUHistory& other) = default;
C_NavHistoryItem::C_ECUHistory& C_NavHistoryItem::C_ECUHistory::operator=(const C_ECUHistory& other) = default;
C_NavHistoryItem::C_ECUHistory::~C_ECUHistory() = default;

const std::string& C_NavHistoryItem::C_ECUHistory::GetECUName() const
{
    return ECUName;
}

const std::string& C_NavHistoryItem::C_ECUHistory::GetFamilyName() const
{
    return FamilyName;
}

void C_NavHistoryItem::C_ECUHistory::SetECUName(const std::string& name)
{
    ECUName = name;
}

void C_NavHistoryItem::C_ECUHistory::SetFamilyName(const std::string& name)
{
    FamilyName = name;
}

// The index starts at -1 to keep "not set" apart from 0, the first position of a list. The strings
// and the ECU record start empty.
C_NavHistoryItem::C_VehicleHistoryData::C_VehicleHistoryData() : NavigationHistoryOpeningIndex(-1), AutoDetect(false) {}
C_NavHistoryItem::C_VehicleHistoryData::C_VehicleHistoryData(const C_VehicleHistoryData& other) = default;
C_NavHistoryItem::C_VehicleHistoryData& C_NavHistoryItem::C_VehicleHistoryData::operator=(
    const C_VehicleHistoryData& other) = default;
C_NavHistoryItem::C_VehicleHistoryData::~C_VehicleHistoryData() = default;

int C_NavHistoryItem::C_VehicleHistoryData::GetNavigationHistoryOpeningIndex() const
{
    return NavigationHistoryOpeningIndex;
}

const std::string& C_NavHistoryItem::C_VehicleHistoryData::GetVehCommercialName() const
{
    return VehCommercialName;
}

const std::string& C_NavHistoryItem::C_VehicleHistoryData::GetVehInternalName() const
{
    return VehInternalName;
}

const std::string& C_NavHistoryItem::C_VehicleHistoryData::GetOpeningSession() const
{
    return OpeningSession;
}

bool C_NavHistoryItem::C_VehicleHistoryData::GetAutoDetect() const
{
    return AutoDetect;
}

// Returns a reference into this record, so a later SetECUHistory or SetAll shows through it; copy
// the result to keep the old state.
const C_NavHistoryItem::C_ECUHistory& C_NavHistoryItem::C_VehicleHistoryData::GetECUHistory() const
{
    return ECUHistory;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetNavigationHistoryOpeningIndex(int index)
{
    NavigationHistoryOpeningIndex = index;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetVehCommercialName(const std::string& name)
{
    VehCommercialName = name;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetVehInternalName(const std::string& name)
{
    VehInternalName = name;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetOpeningSession(const std::string& session)
{
    OpeningSession = session;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetAutoDetect(bool autoDetect)
{
    AutoDetect = autoDetect;
}

void C_NavHistoryItem::C_VehicleHistoryData::SetECUHistory(const C_ECUHistory& ecu)
{
    ECUHistory = ecu;
}

// Overwrites all six fields, so there is no way to keep one except by passing its present value.
// The three strings stand next to each other and share a type: swapping them still compiles.
// GetAll uses the same order.
void C_NavHistoryItem::C_VehicleHistoryData::SetAll(int index, const std::string& commercialName,
                                                    const std::string& internalName,
                                                    const std::string& openingSession, bool autoDetect,
                                                    const C_ECUHistory& ecu)
{
    NavigationHistoryOpeningIndex = index;
    VehCommercialName = commercialName;
    VehInternalName = internalName;
    OpeningSession = openingSession;
    AutoDetect = autoDetect;
    ECUHistory = ecu;
}

// Overwrites every argument with a copy, so the results stay as they are when this record changes
// or is destroyed.
void C_NavHistoryItem::C_VehicleHistoryData::GetAll(int& index, std::string& commercialName,
                                                    std::string& internalName, std::string& openingSession,
                                                    bool& autoDetect, C_ECUHistory& ecu) const
{
    index = NavigationHistoryOpeningIndex;
    commercialName = VehCommercialName;
    internalName = VehInternalName;
    openingSession = OpeningSession;
    autoDetect = AutoDetect;
    ecu = ECUHistory;
}

// The numeric fields start at -1 as a value for "not set". An entry is visible unless something
// clears the flag, as the constructor of C_NewThreadHistoryItem does, and so takes part in the
// visible-item searches of C_NavigationHistory.
C_NavHistoryItem::C_NavHistoryItem()
    : TreeId(-1),
      HostValue1(-1),
      HostValue2(-1),
      SessionContext(std::string()),
      Visible(true),
      StartProcedureMarker(false),
      RestoreBehavior(E_RESTORE_BEHAVIOR_DEFAULT)
{
}

C_NavHistoryItem::C_NavHistoryItem(const C_NavHistoryItem& other) = default;

C_NavHistoryItem& C_NavHistoryItem::operator=(const C_NavHistoryItem& other) = default;

C_NavHistoryItem::~C_NavHistoryItem() = default;

// Called by C_NavigationHistory::DeleteLastItem just before the entry is destroyed; a plain entry
// has nothing to do there.
void C_NavHistoryItem::prePop(C_GlobalContext&) {}

bool C_NavHistoryItem::getStartProcedureMarker() const
{
    return StartProcedureMarker;
}

void C_NavHistoryItem::setStartProcedureMarker(bool marker)
{
    StartProcedureMarker = marker;
}

void C_NavHistoryItem::SetRestoreBehavior(T_E_RestoreBehavior behavior)
{
    RestoreBehavior = behavior;
}

T_E_RestoreBehavior C_NavHistoryItem::GetRestoreBehavior()
{
    return RestoreBehavior;
}

bool C_NavHistoryItem::isVisible()
{
    return Visible;
}

// Tells whether the label may be replaced, by three tests in turn. An entry with an image but an
// empty text request fails them all: the image defeats the first, and an empty request neither
// contains the marker nor equals "@T".
bool C_NavHistoryItem::LabelIsOverwritable() const
{
    // Both parts must be empty: an image alone is already a label worth keeping.
    if (Label.GetImageName().empty() && Label.GetThesauRequest().empty())
        return true;
    // The marker counts wherever it stands in the request, and whether or not an image is set.
    if (Label.GetThesauRequest().find("@P199-ENGINE") != std::string::npos)
        return true;
    // The whole request must match here, unlike the search above: "@T" is overwritable, "@T12" is
    // not.
    return Label.GetThesauRequest() == "@T";
}

void C_NavHistoryItem::SetVehicleHistoryData(const C_VehicleHistoryData& data)
{
    VehicleHistoryData = data;
}

// Returns a reference to the stored record, which the next SetVehicleHistoryData overwrites in
// place.
const C_NavHistoryItem::C_VehicleHistoryData& C_NavHistoryItem::GetVehicleHistoryData()
{
    return VehicleHistoryData;
}
