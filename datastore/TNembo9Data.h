// The logbook data module: the one object through which the program reads and writes the logbook
// database. It finds and opens the database (creating a new logbook on a first start), brings its schema
// up to date, keeps the lookup and query data sets, the current user and the user's tree data set, and
// answers the event requests of the chart and the log pages. Operations are split over source files by
// topic; each section below names its file.
//
// Method convention: an operation catches the errors of its own work, shows a message box with its class
// and method name, a separator and the error's text, and answers a neutral value (-1 for an id or count,
// false for a test, the empty text for a text). Failures of the data-access layer are reported by the
// layer (TADOData.h) and reach the module as neutral results. Values from outside reach SQL only as bound
// parameters.
#pragma once

#include "datastore/MQZDataConverter.h"
#include "datastore/TADOData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

// Values of ITEMS.TYPE.
enum ItemKind : int {
    ikUser = 0,
    ikBoat = 1,
    ikFolder = 3,
    ikBoatLog = 4,
    ikGearLink = 21, // gear placed under a dive log or a dive kit; I_CUSTOM24 the gear row
    ikPicture = 26,
    ikVideoOrSound = 27,
    ikDiveLog = 33,
    ikSimulation = 34,
    ikGear = 35,
    ikSite = 36,
    ikLocation = 37,
    ikNoPage = 40, // accepted by the main window, shown without a page
    ikAllDivesFolder = 43,
    ikFolder44 = 44, // 44, 45, 46, 61, 62, 63: further folder kinds, shown like folders
    ikFolder45 = 45,
    ikFolder46 = 46,
    ikShortcut = 55, // I_CUSTOM24 the target's ITEMID, I_CUSTOM25 the target's kind
    ikFolder61 = 61,
    ikFolder62 = 62,
    ikFolder63 = 63,
    ikOldBookmark = 77, // superseded by the Bookmarks table; copied there by the upgrade
    ikDiveKit = 96,
};

// How the data module is configured beyond the INI file.
struct TNembo9DataSettings {
    // The password every attempt to open the database passes, and with which a new logbook is protected.
    // SQLite has no encryption: the layer keeps a salted hash of it in the file and refuses other
    // passwords, which keeps the program's prompt and refusal but not the file's secrecy. Not written to
    // the INI file.
    QString databasePassword = QStringLiteral("tesmo");
};

class TNembo9Data : public TADOData, public virtual MQZDataConverter
{
public:
    // ============================================================ construction and database search
    // (TNembo9Data.cpp)

    // Finds and opens the database: Settings/Database (default the data folder's "nembo9.mdb"), then the
    // common application-data folder's "nembo9.mdb", then a file picked in the open dialog (written back to
    // Settings/Database). On a first start (no Settings/Database and no file at either place) a new logbook
    // is created in the data folder. Then the schema upgrade and the lookup data set. Never fails
    // outwardly: ask DatabaseReady().
    explicit TNembo9Data(const TNembo9DataSettings &settings = {});
    ~TNembo9Data() override;

    // Whether the database is open and was brought up to date; when false the program must not run on
    // (the shell shows "Data Access Problem ..." and ends).
    bool DatabaseReady() const { return m_ready && Connected(); }

    // The path of a special folder with a trailing '/': 35 is the common application-data folder; any
    // other number gives the per-user data folder.
    static QString GetSpecialFolderPath(int folder);
    static constexpr const char *DatabaseFileName = "nembo9.mdb";

    // Points query data set 1 (bookmarks), 2 (samples) or 3 (log lookups) at a query and opens it; other
    // kinds do nothing. The slot is made on first use and kept in BookmarkQuerySlot, SampleQuerySlot or
    // LogQuerySlot; its rows hold until the next call for the same kind.
    void SetDataSetSQL(int kind, const QString &sql, const QVariantList &params = {});

    // --- folder ids of the current user, found at log-in (tree topic)
    int GearFolderId = -1;      // "Dive gear": parent of new gear and dive kits
    int AllDivesFolderId = -1;  // "All dives" (kind 43): parent of every dive log
    int SitesFolderId = -1;     // parent of new sites
    int LocationFolderId = -1;  // parent of new locations
    int NewUserAllDivesFolderId = -1; // "All dives" folder of the user made last

    // --- data-set slots
    int TreeSlot = -1;          // the current user's item data set, which the logbook tree shows
    int QuerySlot = -1;         // the lookup data set on ITEMS; operations re-point it with RefreshDataSet2
    int BookmarkQuerySlot = -1; // query data set 1
    int SampleQuerySlot = -1;   // query data set 2
    int LogQuerySlot = -1;      // query data set 3
    int LogHeaderSlot = -1;     // log header reads, made on first use
    int DuplicateTestSlot = -1; // duplicate test of the saving of logs, made on first use
    int ChartSamplesSlot = -1;  // samples the profile chart works on
    int CylinderSlot = -1;      // the Cylinders data set filtered to the current user

    // --- change marks: raised by operations and pages when a list must be reloaded, reset by the reader
    bool ItemsChanged = false;   // items of a log or simulations were added
    bool MediaChanged = false;   // pictures, videos or sounds were added
    bool GearChanged = false;    // gear or gear links were added or renamed
    bool PlacesChanged = false;  // sites or locations were added
    bool SamplesChanged = false; // samples were removed

    // --- the logged-in user
    int CurrentUserId = -1;
    int FDefaultCylinderSize = 0;
    int FDefaultCylinderUnits = 0;
    int FDefaultWorkPressure = 0;
    int PreviousDiveTime = 0; // seconds of diving before this logbook

    // ============================================================ schema (TNembo9DataSchema.cpp)

    // PRAGMA user_version of a file brought up to date by UpgradeDatabase.
    static constexpr int SchemaVersion = 1;

    // Creates a new logbook file with every table, protected by the password (empty: unprotected).
    static bool CreateLogbook(const QString &path, const QString &password, QString *error = nullptr);
    // Brings the schema of the open database up to date; each step in its own transaction, rolled back
    // when one of its statements fails (the step is tried again at the next start). Throws EDatabaseError
    // when the file is no logbook (no ITEMS or TRACKPOINTS).
    void UpgradeDatabase();
    // Adds the pick-list texts of the stored logs and boats to Lists; a positive user id restricts it to
    // that user, -1 takes every user. Returns 1. Texts already listed are added again.
    int PopulateLists(int userId);
    // Deletes the current user's row and every row of the user; the foreign keys take the rows of the
    // other tables with them. 0, or -1 after an error.
    int DeleteUserItems();
    // Replaces every occurrence of oldText in text, matching case exactly.
    static void ReplaceAll(QString &text, const QString &oldText, const QString &newText);

    // ============================================================ logbook tree (TNembo9DataTree.cpp)

    int GetDiveGearFolderID();
    int GetAllDivesFolderID();
    int GetSitesFolderID();
    int GetLocationFolderID();
    // The existing folder of that kind, name and parent, else a new one.
    int AddItemFolder(int kind, const QString &name, int parent, bool allowDelete, bool allowMove);
    int AddLogFolder(const QString &name, int parent);
    // A new, empty dive log numbered after the user's highest dive number.
    int AddDiveLog(const QString &name, int parent);
    // The shortcut to the target log in the folder (one per folder and log).
    int AddDiveLog(const QString &name, int targetLogId, int folderId, bool select);
    int AddDiveSimulation(const QString &name, int parent);
    // A gear link (kind 21) under the parent to the user's gear or dive kit row; -1 when there is none.
    int CopyGearAsNewDiveItem(int gearId, int parentId);
    int AddItem(int kind, int icon, const QString &name, const QString &notes, int parent, bool refresh,
                bool select);
    // Deletes the row when exactly one has that id; children and shortcuts stay.
    void RemoveItem(int itemId, bool refresh);
    // A copy of one row; -2 for parent, kind or icon keeps the source's value. Refresh and select act on
    // the target data set.
    static constexpr int KeepValue = -2;
    int CopyItemTo(int targetSlot, int itemId, int parent, int kind, int icon, bool refresh, bool select);
    void MoveItemTo(int itemId, int parent, int kind);
    void PostItems();

    // ============================================================ queries, numbering, default names
    // (TNembo9DataQueries.cpp)

    int GetItemType(int itemId);
    // "ITEMS.ITEMID IN(3,7)"; table and column must be plain names (EDatabaseError otherwise).
    QString BuildOrClauseForSQL(const QString &table, const QString &column, const QList<int> &values);
    void GetLogsGearList(int logId, QStringList &list);
    int GetLogsAlarmPointsCount(int logId);
    int GetMaxDiveNumber(bool simulations);
    int GetIDsForShortCuts(const QList<int> &itemIds, QStringList &targetIds);
    int ReOrderDiveNumbers();
    int ApplyDefaultLogNames(int logId, bool force);
    int IgnoreLog(int logId, bool ignore);

    // The values of a dive log that its default name is made of.
    struct LogNameValues {
        QVariant diveNumber;   // I_CUSTOM11
        QVariant startTime;    // STARTTIME
        QVariant diveTime;     // DISTANCE, seconds
        QVariant maxDepth;     // D_CUSTOM9, metres
        QVariant location;     // T_CUSTOM3
        QVariant site;         // T_CUSTOM4
        QVariant model;        // T_CUSTOM1
        QVariant diveInSeries; // I_CUSTOM23
    };
    // One part of a default log name (codes 1 to 9; any other code gives the empty text).
    QString LogNamePart(int part, const LogNameValues &values) const;
    // Part 1, a blank, part 2, a blank, part 3.
    QString DefaultLogName(int part1, int part2, int part3, const LogNameValues &values) const;

    // ============================================================ media and plan links
    // (TNembo9DataMedia.cpp)

    // The extension lists of media files (also the filters of the tree's picture dialog).
    static const QString VideoFileList;
    static const QString SoundFileList;
    static const QString PictureFileList;
    // 27 for a video or sound file, 26 for a picture, -1 for any other file.
    static int MediaKindOfFile(const QString &path);
    int AddMMedia(const QString &path, int parent);
    int LinkDivePlan(const QString &path, int logId, int planId);

    // ============================================================ event requests
    // (TNembo9DataRequests.cpp: the five observers and their handlers)

private:
    // ----- construction
    void ShowFailure(const QString &prefix, const QString &message) const;
    void ShowFailure(const QString &prefix, const std::exception &error) const;

    // ----- schema
    bool RunUpgradeStep(const QString &name, const std::function<bool()> &step);

    // ----- tree
    int InsertItemRecord(); // inserts the buffered record into ITEMS; the new ITEMID or -1
    void RefreshTree(int slot, int selectId);
    int FirstIntOf(const QString &sql, const QVariantList &params); // first column of the first row, 0 for none
    int FindFolderId(const char *method, const QString &condition, const QVariant &value, int fallbackKind);

    // ----- event requests: the observers live while the module does, attached in the constructor and
    // detached before the layer closes the database.
    struct RequestObservers;
    void AttachRequestObservers();
    std::unique_ptr<RequestObservers, void (*)(RequestObservers *)> m_requestObservers{nullptr, nullptr};

    // Cached from the user row at log-in (users topic).
    QString m_communityPassword;
    QString m_communityUserName;

    bool m_ready = false;
};
