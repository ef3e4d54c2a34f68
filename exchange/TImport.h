// The readers of the previous logbook version's CSV set (written by the export library QZEXPORT): sites,
// locations, boats, gear and dive kits, and the dive logs with their profiles, notes, gear and bookmarks,
// stored through the data module as items of its current user. The import wizard owns one object per run
// and calls the readers in its fixed order; the readers report progress through two callbacks, so that
// they run without the wizard as well.
//
//   TImport import(&data);
//   import.ProgramFolder = csvFolder; // ends in '/'
//   import.SelectedItemId = ...;      // the logbook tree's row when the wizard was opened
//   int dives = import.AddDiveLogs(csvFolder + "export.CSV");
//
// Every reader answers what it stored. A reader that meets a failure shows "TImport::<reader> -> " and
// the failure's text and stops; what it stored before stays (a dive is stored whole or not at all). The
// dive reader reads each file of the set once and stores its dives in batches; a dive line that cannot be
// read (a value that does not convert, a line too short) is left out whole, named in LeftOutDives with
// the reason, and the reader goes on; a failure of the database stops it. The site reader has no handler:
// its failure (an ImportFailure or any other exception) reaches the caller. Lookups by name find items of
// the kind being imported only, letter case aside. Main thread only.
#pragma once

#include "chart/model/Simulator.h"
#include "exchange/ImportCsv.h"
#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TNembo9Data;

class TImport
{
public:
    explicit TImport(TNembo9Data *data);
    ~TImport();
    TImport(const TImport &) = delete;
    TImport &operator=(const TImport &) = delete;

    // The folder of the CSV set, ending in '/': the dive reader takes its companion files from it.
    QString ProgramFolder;
    // The logbook tree's row when the wizard was opened: the dive reader puts a shortcut to every stored
    // dive into the folder it names.
    int SelectedParentId = -1;
    int SelectedItemId = -1;
    int SelectedItemType = -1;
    // Checked "Import duplicated items": no dive is skipped as already stored.
    bool ImportDuplicated = false;

    // Progress of the running reader's main file: its number of rows (the bar shown), then each row's
    // position (1-based) as it is read. The gear reader leaves them alone.
    std::function<void(int maximum)> ProgressStart;
    std::function<void(int position)> ProgressStep;
    // Told of the model as it stands before each stored dive's profile is replayed (set up for the file,
    // reset or carried on for the dive's series).
    std::function<void(const TSimulator &model)> DiveReplayStarting;
    // Asked after every progress step of the dive reader: true ends the run after the dives stored so far
    // (Cancelled tells it afterwards).
    std::function<bool()> CancelRequested;

    // The dive lines the last AddDiveLogs left out, each as "Dive <number> (line <n>): <reason>".
    QStringList LeftOutDives;
    // Whether the last AddDiveLogs ended because CancelRequested said so.
    bool Cancelled = false;

    // Working state of the item readers.
    int CurrentFolderId = -1;
    int RowIndex = 0;
    int RowCount = 0;

    // The readers. Each takes the full path of its file; a missing file reads as an empty one.
    int AddSites(const QString &path); // throws on a failure
    int AddLocations(const QString &path);
    int AddBoats(const QString &path);
    int AddDiveKits(const QString &kitPath, const QString &kitGearPath);
    // The gear of one dive of the previous version (diveId) copied under the stored dive (itemId); the
    // number of lines of the gear file.
    int AddDiveGear(const QString &path, int diveId, int itemId);
    // The dives of "export.CSV" (with "export$PRO.CSV", "export$NOT.CSV" and "export$DGE.CSV" from
    // ProgramFolder); the number of dives stored.
    int AddDiveLogs(const QString &path);

    // The decompression model type of an old device model code; -1 for a code outside the table.
    static int ModelTypeFromDeviceModel(int code);

    // A dive whose sample interval is 0 or less but which has profile lines is sampled at this interval.
    static constexpr int FallbackSampleInterval = 60;
    // Dives stored in one transaction (each in a savepoint of its own, so that it is stored whole or not
    // at all): one commit per dive made a large import wait on the disk.
    static constexpr int DivesPerBatch = 200;

    // The dive reader's working state, kept for one call (Parts of it are read by tests).
    std::unique_ptr<TSimulator> m_model;
    SimulatorSample m_sample;
    CylinderData m_cylinder;
    CylinderSummary m_summary;
    int m_diveRow = 0;
    int m_profilePosition = 0;
    int m_noteRow = 0;
    bool m_modelSetUp = false;
    int m_lastSeries = -1;
    int m_storedDives = 0;

private:
    struct DiveLine;
    struct DiveSet;
    TNembo9Data &Data() const;
    void Progress(int position) const;
    void ProgressMaximum(int maximum) const;
    void ShowFailure(const char *reader, const QString &text) const;

    // The folder of an item kind: folderId when there is one (>= 1), else a new folder named by the text.
    int ItemFolder(int folderId, int folderText);
    int GearFolder();
    // Reads the CSV file's rows in order, RowIndex and RowCount set and the progress shown; store takes one
    // row and says whether it added an item, counted in count (which stays right when store throws).
    void ImportRows(const QString &path, int &count, const std::function<bool(const QStringList &)> &store);
    // The ITEMID of the first item of the tree data set with that name among the kinds; 0 for none.
    int FindItem(const QString &name, std::initializer_list<int> kinds);
    int InsertItem(int kind, int icon, const QString &name, const QString &notes, int parent);
    void StoreDiveGear(const std::vector<QStringList> &rows, int itemId);
    int ReadDiveLogs(const QString &path);
    // The header and notes of one dive line, with the site moved under its location; ImportFailure when
    // a field of the line or of its gear lines cannot be read.
    DiveLine ReadDiveLine(const QStringList &row, const DiveSet &set);
    // The dive's cylinder and model set up for its replay (the model carried on through a series).
    void PrepareModel(DiveLine &dive);
    // Moves the profile position past the consecutive lines of the dive; their number.
    int TakeProfileLines(const DiveSet &set, double diveSysId);
    // Replays the dive's profile lines into its samples and bookmarks; ImportFailure for a line too short.
    void ReplayProfile(DiveLine &dive, const DiveSet &set, int firstProfile, int profileCount);
    // Stores the dive with its samples, gear, bookmarks and shortcut in a savepoint of its own; a failure
    // (the database's) stops the reader.
    void StoreDive(const DiveLine &dive, const DiveSet &set);

    TNembo9Data *m_data;
};
