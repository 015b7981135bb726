#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_LabelContentData.h>

#include <VelCtxt/C_SessionContext.h>

#include <string>

class C_GlobalContext;

/// Restore behaviour of a screen; only the host interprets it.
enum T_E_RestoreBehavior
{
    E_RESTORE_BEHAVIOR_DEFAULT = 0,
    E_RESTORE_BEHAVIOR_RELOAD = 1,
    E_RESTORE_BEHAVIOR_KEEP = 2
};

/// One screen of the navigation history. The host fills the public fields;
/// the library reads some of them for the back-navigation decisions.
class VELCORE_API C_NavHistoryItem
{
public:
    /// ECU recorded with an item.
    class VELCORE_API C_ECUHistory
    {
    public:
        C_ECUHistory();
        C_ECUHistory(const C_ECUHistory& other);
        C_ECUHistory& operator=(const C_ECUHistory& other);
        ~C_ECUHistory();

        const std::string& GetECUName() const;
        const std::string& GetFamilyName() const;
        void SetECUName(const std::string& name);
        void SetFamilyName(const std::string& name);

        std::string ECUName;
        std::string FamilyName;
    };

    /// Vehicle and ECU data recorded with an item.
    class VELCORE_API C_VehicleHistoryData
    {
    public:
        C_VehicleHistoryData();
        C_VehicleHistoryData(const C_VehicleHistoryData& other);
        C_VehicleHistoryData& operator=(const C_VehicleHistoryData& other);
        ~C_VehicleHistoryData();

        int GetNavigationHistoryOpeningIndex() const;
        const std::string& GetVehCommercialName() const;
        const std::string& GetVehInternalName() const;
        const std::string& GetOpeningSession() const;
        bool GetAutoDetect() const;
        const C_ECUHistory& GetECUHistory() const;

        void SetNavigationHistoryOpeningIndex(int index);
        void SetVehCommercialName(const std::string& name);
        void SetVehInternalName(const std::string& name);
        void SetOpeningSession(const std::string& session);
        void SetAutoDetect(bool autoDetect);
        void SetECUHistory(const C_ECUHistory& ecu);

        void SetAll(int index, const std::string& commercialName, const std::string& internalName,
                    const std::string& openingSession, bool autoDetect, const C_ECUHistory& ecu);
        void GetAll(int& index, std::string& commercialName, std::string& internalName, std::string& openingSession,
                    bool& autoDetect, C_ECUHistory& ecu) const;

        int NavigationHistoryOpeningIndex;
        std::string VehCommercialName;
        std::string VehInternalName;
        std::string OpeningSession;
        bool AutoDetect;
        C_ECUHistory ECUHistory;
    };

    C_NavHistoryItem();
    C_NavHistoryItem(const C_NavHistoryItem& other);
    C_NavHistoryItem& operator=(const C_NavHistoryItem& other);
    virtual ~C_NavHistoryItem();

    /// Called by the history just before it deletes the item; does nothing here.
    virtual void prePop(C_GlobalContext& globalContext);

    bool getStartProcedureMarker() const;
    void setStartProcedureMarker(bool marker);
    void SetRestoreBehavior(T_E_RestoreBehavior behavior);
    T_E_RestoreBehavior GetRestoreBehavior();
    bool isVisible();
    /// Whether a later label may replace this item's label: its label is
    /// empty, its thesaurus request contains "@P199-ENGINE", or it is "@T".
    bool LabelIsOverwritable() const;
    void SetVehicleHistoryData(const C_VehicleHistoryData& data);
    const C_VehicleHistoryData& GetVehicleHistoryData();

    int TreeId;
    int HostValue1;
    int HostValue2;
    C_SessionContext SessionContext;
    C_LabelContentData Label;
    C_LabelContentData NavLabel;
    std::string NavText;
    bool Visible;
    bool StartProcedureMarker;
    C_VehicleHistoryData VehicleHistoryData;
    T_E_RestoreBehavior RestoreBehavior;
};
