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
//
// The module belongs to the main thread: it is made and destroyed there, and every operation and event
// handler runs there (the event requests are raised on the main thread and answered before the raise
// returns). It takes no lock; its lookup and query data sets and the insert buffer are shared by its
// operations one at a time.
#pragma once

#include "datastore/LogRequestEvents.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/Nembo9Log.h"
#include "datastore/TADOData.h"
#include "datastore/UserHeaderInfos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace pugi
{
class xml_node;
}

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
    // Whether the start found the logbook damaged and told the user so (which file, that it was left as
    // it is, that a backup or another file can be opened): no further word is needed.
    bool DamageTold() const { return m_damageTold; }

    // The path of a special folder with a trailing '/': 35 is the common application-data folder; any
    // other number gives the per-user data folder.
    static QString GetSpecialFolderPath(int folder);
    static constexpr const char *DatabaseFileName = "nembo9.mdb";

    // Points query data set 1 (bookmarks), 2 (samples) or 3 (log lookups) at a query and opens it; other
    // kinds do nothing. The slot is made on first use and kept in BookmarkQuerySlot, SampleQuerySlot or
    // LogQuerySlot; its rows hold until the next call for the same kind.
    void SetDataSetSQL(int kind, const QString &sql, const QVariantList &params = {});

    // --- folder ids of the current user, found at log-in (tree topic)
    int GearFolderId = -1;            // "Dive gear": parent of new gear and dive kits
    int AllDivesFolderId = -1;        // "All dives" (kind 43): parent of every dive log
    int SitesFolderId = -1;           // parent of new sites
    int LocationFolderId = -1;        // parent of new locations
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

    // ============================================================ users and log-in (TNembo9DataUsers.cpp)
    // The login password lives in T_CUSTOM1 of the user row as a salted hash with its scheme marker; an
    // older plain value is accepted once and replaced by the hash. The community password lives in
    // T_CUSTOM3 sealed by the per-user secret box; only the community client gets it in clear.

    // Logs the user in (-1: the first user of the database) and builds the user's item and cylinder data
    // sets, per-user values, field handlers, folder ids and unit choices. A database without a user gets
    // "New User" with the default tree. 0, or -1 after an error.
    int CreateItems(int userId);
    // The five default folders below the user row. 0, or -1 after an error.
    int PopulateItemsTable(int userId);
    // Appends a user row without a password to the item data set and makes it the current user; its id.
    int AddItemUser(const QString &name);
    // Whether a user of that name exists (letter case aside).
    bool UserNameExists(const QString &name);
    // A new user with the typed password hashed and the default tree; -1 when the name is taken.
    int CreateNewUser(const QString &name, const QString &password);
    // Whether the password is the user's login password.
    bool IsValidPassword(int userId, const QString &password);
    // Stores the typed password as the current user's login password (hashed); the user page calls it in
    // place of writing T_CUSTOM1. False after an error or without a current user row.
    bool SetLoginPassword(const QString &password);
    // Writes the converter's seven unit codes to the current user's keys of the INI file.
    void UpdateIniFile();
    void PostUserItems();
    // The current user's community password in clear, for the community client only; "0" when none.
    QString GetUserPassword();
    // The current user's community user name; "0" when none.
    QString GetUserName();
    bool HasWebLogin();
    // Stores the current user's community password sealed (empty: none); the user page calls it in
    // place of writing T_CUSTOM3. False after an error.
    bool SetUserPassword(const QString &password);
    // Fills the record from the current user's row; left as passed when the row is not found.
    void GetUserHeaderInformation(UserHeaderInfos &info);

    // ============================================================ schema (TNembo9DataSchema.cpp)

    // PRAGMA user_version of a file brought up to date by UpgradeDatabase: 1 the tables of the previous
    // program's files (which carry no version), 2 text columns declared as text, 3 the index of the
    // pressure rescan, 4 the index of the tree's order.
    static constexpr int SchemaVersion = 5;
    // The pressure rescan that runs at every start: values above 1000000 are old ones 10000 times too large.
    static constexpr const char *OldPressureRescan =
        "UPDATE TRACKPOINTS SET D_CUSTOM3 = D_CUSTOM3/10000 WHERE D_CUSTOM3>1000000";

    // Creates a new logbook file with every table and the schema version, protected by the password
    // (empty: unprotected). The file is built beside path and renamed into place whole, so that path
    // either does not exist or holds the whole logbook; false with *error when path exists already or
    // the file cannot be made (nothing is left at path).
    static bool CreateLogbook(const QString &path, const QString &password, QString *error = nullptr);
    // Brings the schema of the open database up to date: the steps of every version above the stored
    // PRAGMA user_version, in order, each in its own transaction and rolled back when one of its
    // statements fails (it is tried again at the next start, and later versions wait for it); then the
    // pressure rescan. A file that can only be read (ReadOnly) is left as it is. Throws EDatabaseError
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
    // The statement and parameters that set or clear the ignored mark of these logs and their shortcuts.
    static QString IgnoredMarkSql(int logCount);
    // "?,?,?": the parameters of an IN list of count values.
    static QString Placeholders(int count);
    QVariantList IgnoredMarkParams(bool ignore, const QVariantList &logIds) const;
    // After dive logs were deleted: the current user's old bookmark items whose dive is gone and his
    // shortcuts whose item is gone (also those whose link was never set). A shortcut may point at another
    // user's row, hence any user's ITEMID. False when a statement failed.
    bool RemoveOrphanedItems();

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
    // The first part, a blank, the second part, a blank, the third part.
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

    // ============================================================ dive logs (records in Nembo9Log.h)
    // --- saving (TNembo9DataLogSave.cpp). Each save clears the insert buffer first and leaves it empty.

    // Whether the current user already has a dive log with this dive computer dive number, serial number
    // and start time (to the second). CouldNotTell after a database error, which has been reported: the
    // caller must not take the dive for stored.
    enum class LogExistence { DoesNotExist, Exists, CouldNotTell };
    LogExistence LogAlReadyExists(int dcDiveNumber, int serialNumber, int &itemId, bool &ignored,
                                  TDateTime startTime);
    // Inserts the log's ITEMS row with the next dive number; 0, or -1 when nothing was stored. Sets
    // endTime to startTime when it is 0, tissue pressures that are no number to 0, and title to the
    // default log name that the new row got.
    int SaveLogHeader(Nembo9Log &log, int &newItemId);
    // One TRACKPOINTS row per sample, in one transaction; true when stored (or the list is empty).
    bool SaveLogSamples(const std::vector<Nembo9Sample> &samples, int logId);
    // One Bookmarks row per bookmark, in one transaction; each bookmark's type becomes its stored type.
    // True when stored (or the list is empty).
    bool SaveLogBookmarks(std::vector<Nembo9Bookmark> &bookmarks, int logId);
    // One GasChanges row per cylinder (under each cylinder's logId), in one transaction; true when stored
    // (or the list is empty). insertResult is 0 after a written list, -1 after a failed one.
    bool SaveGasChanges(const std::vector<QZCylinderInfo> &cylinders, int &insertResult);
    // A whole dive in one transaction: header, samples, bookmarks and cylinders (their logId set to the
    // new log) are stored together or not at all. 0 with newItemId set, or -1 with nothing stored.
    int SaveLog(Nembo9Log &log, const std::vector<Nembo9Sample> &samples,
                std::vector<Nembo9Bookmark> &bookmarks, std::vector<QZCylinderInfo> &cylinders,
                int &newItemId);

    // --- loading (TNembo9DataLogLoad.cpp)

    // The header, gas changes and samples of a log (with its bookmarks merged in as rows when asked) into
    // samples, which must be empty; log.sampleCount is their number. 0, or -1 when not read.
    int LoadLog(int itemId, Nembo9Log &log, bool mergeBookmarks, std::vector<Nembo9Sample> &samples);
    // The header and gas changes on the caller's slot (-1 on the first call); 0, or -1.
    int LoadLogHeader(int itemId, Nembo9Log &log, int &slot);
    // Replaces the list with the log's bookmarks in ascending sample time; 0.
    int GetLogBookmarks(std::vector<Nembo9Bookmark> &bookmarks, int logId);

    // --- single bookmark and sample rows (TNembo9DataBookmarks.cpp)

    // The new Bookmarks row's ItemID, or -1. type is a stored type or a device event code; oxygen is
    // stored only between 1 and 999; a negative sample time is stored as 0.
    int AddBookmarkToChart(int logId, const QString &name, int sampleTime, double depth, int type,
                           bool refresh, int oxygen);
    // Renames the one annotation or bookmark (type 150 or 124) of the log at that time and depth; the name
    // "0" keeps the name. 0 when the row was found, else -1.
    int UpdateBookmarkToChart(int logId, const QString &name, int sampleTime, double depth);
    int RemoveBookMarkFromChart(int logId, int sampleTime, double depth, bool refresh);
    // The Type of the Bookmarks row, -1 when not exactly one row has that id.
    int GetBookmarkType(int bookmarkId);
    // Deletes the log's one sample at that time; 0, or -1 when not exactly one row has it.
    int RemoveSample(int logId, int sampleTime);
    // Appends the samples' depths and notes at interval, 2 x interval, ... in one transaction.
    void AddDiveSamples(int logId, int interval, const std::vector<Nembo9Sample> &samples);

    // --- event requests: the handlers (TNembo9DataEvents.cpp) of the five observers that the module
    // attaches while it lives (TNembo9DataRequests.cpp)
    void OnGetCylinderList(const GetCylinderListEvent &event);
    void OnAddBookmark(const AddBookmarkEvent &event);
    void OnGetBookmarkList(const GetBookmarkListEvent &event);
    void OnGetSamples(const GetSamplesEvent &event);
    void OnUpdateSamples(const UpdateSamplesEvent &event);

    // --- the XML dive-log message (TNembo9DataXml.cpp; the document in DiveLogXml.h)
    // Their failures go to the layer's error reporter (Report), not to a message box of their own, so a
    // caller that reads many files (the archive import) can collect them.

    // The element readers of the message (DiveLogXml::GetXmlString and its kin): the text of parent's
    // first child with the tag read as its kind, the default when there is none or it is empty; a boolean
    // that is neither a number nor "True" or "False" throws EConvertError.
    static QString GetXmlString(const pugi::xml_node &parent, const char *tag, const QString &defaultValue);
    static int GetXmlInteger(const pugi::xml_node &parent, const char *tag, int defaultValue);
    static double GetXmlDouble(const pugi::xml_node &parent, const char *tag, double defaultValue);
    static bool GetXmlBoolean(const pugi::xml_node &parent, const char *tag, bool defaultValue);

    // Writes the stored log as a message file, replacing the file only with a whole message. 0, or -1
    // when the log cannot be loaded or the file cannot be written (reported).
    int Export_DiveLogAsXML(const int &logId, const QString &fileName);
    // Stores the message as a new dive log of the current user in the "All dives" folder. 0 when stored;
    // -1 when the file was refused (reported), nothing was stored, or checkExisting found the log already
    // in the logbook (not reported).
    int Import_DiveLogAsXML(const QString &fileName, bool checkExisting);

    // --- combining logs (TNembo9DataCombine.cpp)

    // A new log, a copy of the earliest log's row, whose profile is the logs' profiles one after the
    // other with the surface intervals at depth 0; the sources are then marked ignored. Always false.
    bool CombineLogs(const QList<int> &itemIds);

    // --- clipboard (TNembo9DataClipboard.cpp)

    // Puts the tab-separated summary of the log and its rows on the clipboard; 0, or -1 (reported).
    int CopyLogToClipBoard(int logId);

private:
    // ----- construction
    void ShowFailure(const QString &prefix, const QString &message) const;
    void ShowFailure(const QString &prefix, const std::exception &error) const;
    // The message of an error of the class library, else its what().
    static QString ErrorMessage(const std::exception &error);

    // ----- tree
    // Inserts one ITEMS row through the insert buffer, leaving out empty values; the new ITEMID or -1.
    int InsertItem(const std::vector<DBField> &fields);
    void RefreshTree(int slot, int selectId);
    // The first column of the first row as a whole number, 0 when there is none; throws EDatabaseError.
    int FirstIntOf(const QString &sql, const QVariantList &params);
    int FindFolderId(const char *method, const QString &condition, const QVariant &value, int fallbackKind);

    // ----- event requests: the observers live while the module does, attached in the constructor and
    // detached before the layer closes the database (defined in TNembo9DataRequests.h).
    struct RequestObservers;
    void AttachRequestObservers();
    std::unique_ptr<RequestObservers> m_requestObservers;

    // Cached from the user row at log-in (users topic).
    QString m_communityPassword;
    QString m_communityUserName;

    bool m_ready = false;
    bool m_damageTold = false;
};
