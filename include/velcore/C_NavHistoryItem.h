// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/C_LabelContentData.h>

#include <VelCtxt/C_SessionContext.h>

#include <string>

class C_GlobalContext;

/// Restore behaviour of a screen; only the host interprets it.
/// \ingroup navigation
enum T_E_RestoreBehavior
{
    E_RESTORE_BEHAVIOR_DEFAULT = 0, ///< the behaviour of a new item
    E_RESTORE_BEHAVIOR_RELOAD = 1,  ///< reload the screen when it is restored
    E_RESTORE_BEHAVIOR_KEEP = 2     ///< restore the screen as it was kept
};

/// One screen of the navigation history. The host fills the public fields;
/// the library reads some of them for the back-navigation decisions
/// (Visible, TreeId, NavText, NavLabel). Items are values: copies copy every
/// field. A history owns the items added to it and deletes them through the
/// virtual destructor, derived items included.
/// \ingroup navigation
class VELCORE_API C_NavHistoryItem
{
public:
    /// ECU recorded with an item.
    class VELCORE_API C_ECUHistory
    {
    public:
        /// Both names empty.
        C_ECUHistory();
        /// Copies both names.
        C_ECUHistory(const C_ECUHistory& other);
        /// Copies both names.
        C_ECUHistory& operator=(const C_ECUHistory& other);
        ~C_ECUHistory();

        /// The ECU's name (ECUName).
        const std::string& GetECUName() const;
        /// The name of the ECU's family (FamilyName).
        const std::string& GetFamilyName() const;
        /// Replaces the ECU's name.
        void SetECUName(const std::string& name);
        /// Replaces the family name.
        void SetFamilyName(const std::string& name);

        /// The name of the ECU the screen talked to; empty at first.
        std::string ECUName;
        /// The name of that ECU's family; empty at first.
        std::string FamilyName;
    };

    /// Vehicle and ECU data recorded with an item. The host's record: the
    /// library only keeps and copies it.
    class VELCORE_API C_VehicleHistoryData
    {
    public:
        /// Opening index -1, empty texts, no automatic detection, an empty ECU.
        C_VehicleHistoryData();
        /// Copies every field.
        C_VehicleHistoryData(const C_VehicleHistoryData& other);
        /// Copies every field.
        C_VehicleHistoryData& operator=(const C_VehicleHistoryData& other);
        ~C_VehicleHistoryData();

        /// The history index at which the vehicle was opened (-1: none).
        int GetNavigationHistoryOpeningIndex() const;
        /// The vehicle's commercial name.
        const std::string& GetVehCommercialName() const;
        /// The vehicle's internal name.
        const std::string& GetVehInternalName() const;
        /// The session that opened the vehicle.
        const std::string& GetOpeningSession() const;
        /// Whether the vehicle was detected automatically.
        bool GetAutoDetect() const;
        /// The ECU recorded with the vehicle.
        const C_ECUHistory& GetECUHistory() const;

        /// Replaces the opening index.
        void SetNavigationHistoryOpeningIndex(int index);
        /// Replaces the commercial name.
        void SetVehCommercialName(const std::string& name);
        /// Replaces the internal name.
        void SetVehInternalName(const std::string& name);
        /// Replaces the opening session.
        void SetOpeningSession(const std::string& session);
        /// Records whether the vehicle was detected automatically.
        void SetAutoDetect(bool autoDetect);
        /// Replaces the ECU with a copy of ecu.
        void SetECUHistory(const C_ECUHistory& ecu);

        /// Sets all six fields, in field order.
        void SetAll(int index, const std::string& commercialName, const std::string& internalName,
                    const std::string& openingSession, bool autoDetect, const C_ECUHistory& ecu);
        /// Copies all six fields into the out-parameters, in the order of
        /// SetAll.
        void GetAll(int& index, std::string& commercialName, std::string& internalName, std::string& openingSession,
                    bool& autoDetect, C_ECUHistory& ecu) const;

        /// The history index at which the vehicle was opened; -1 at first.
        int NavigationHistoryOpeningIndex;
        /// The vehicle's commercial name; empty at first.
        std::string VehCommercialName;
        /// The vehicle's internal name; empty at first.
        std::string VehInternalName;
        /// The session that opened the vehicle; empty at first.
        std::string OpeningSession;
        /// Whether the vehicle was detected automatically; false at first.
        bool AutoDetect;
        /// The ECU recorded with the vehicle; empty at first.
        C_ECUHistory ECUHistory;
    };

    /// A visible item: tree and host values -1, an empty session context and
    /// labels, no start-procedure marker, restore behaviour 0.
    C_NavHistoryItem();
    /// Copies every field of other.
    C_NavHistoryItem(const C_NavHistoryItem& other);
    /// Copies every field of other.
    C_NavHistoryItem& operator=(const C_NavHistoryItem& other);
    virtual ~C_NavHistoryItem();

    /// Called by the history just before it deletes the item; does nothing here.
    virtual void prePop(C_GlobalContext& globalContext);

    /// Whether a procedure started at this screen (StartProcedureMarker).
    bool getStartProcedureMarker() const;
    /// Marks or unmarks the item as the start of a procedure.
    void setStartProcedureMarker(bool marker);
    /// Replaces the restore behaviour (RestoreBehavior).
    void SetRestoreBehavior(T_E_RestoreBehavior behavior);
    /// The restore behaviour (RestoreBehavior).
    T_E_RestoreBehavior GetRestoreBehavior();
    /// Whether the technician sees the item in the history (Visible).
    bool isVisible();
    /// Whether a later label may replace this item's label: its label is
    /// empty, its thesaurus request contains "@P199-ENGINE", or it is "@T".
    bool LabelIsOverwritable() const;
    /// Replaces the vehicle history data with a copy of data.
    void SetVehicleHistoryData(const C_VehicleHistoryData& data);
    /// The vehicle and ECU data recorded with the item.
    const C_VehicleHistoryData& GetVehicleHistoryData();

    /// The flowchart tree the item was recorded in; -1 at first. An escape
    /// goes back to the newest visible item of the session's parent tree.
    int TreeId;
    /// The host's own value; -1 at first, never read by the library.
    int HostValue1;
    /// The host's own value; -1 at first, never read by the library.
    int HostValue2;
    /// A copy of the context of the session the screen belongs to.
    C_SessionContext SessionContext;
    /// The screen's label; the history gives it the pending label of
    /// C_NavigationHistory::SetNextItemLabelContent when the item is added.
    C_LabelContentData Label;
    /// The label under which the item is offered in the back-jump list.
    C_LabelContentData NavLabel;
    /// The text that leads the item's entry in the back-jump list; an item
    /// without one is not offered.
    std::string NavText;
    /// Whether the technician sees the item in the history; true at first.
    bool Visible;
    /// Marks the item where a procedure started; false at first.
    bool StartProcedureMarker;
    /// The vehicle and ECU data recorded with the item.
    C_VehicleHistoryData VehicleHistoryData;
    /// How the host restores the screen; 0 at first.
    T_E_RestoreBehavior RestoreBehavior;
};
