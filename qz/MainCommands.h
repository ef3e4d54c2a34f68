// The dialogs of other parts of the program that the main window's menu commands open: the import and
// export wizards, Send to DAN, the print choice and the report forms, the pick-list editor, the free-dive
// history and the download wizard. The program fills these operations when the window is built
// (program/MainCommands), and tests fill them with doubles. A command whose operation is left empty has no
// dialog in this program: its menu item stays disabled.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The three answers of the print choice: method 0 "Logbooks" (a report per dive) or 1 "Dive Index" (one
// list of dives), scope 0 "Selected dive(s)" or 1 "All dives", and preview (true after "Preview...").
struct TPrintChoice {
    int method = 0;
    int scope = 0;
    bool preview = false;
};

// What the main window takes from the download wizard after its modal run.
struct TDownloadOutcome {
    bool cancelled = true;
    QString modelName;
    QString serialText;        // digits
    int targetFolderId = -1;   // -1 when no folder was chosen
    bool showOnStartup = true; // its "Show download wizard on start-up" box
};

struct TMainCommands {
    // The import wizard on its first page at the current item (PARENT, ITEMID, TYPE); run modally.
    std::function<void(int parentId, int itemId, int itemType)> Import;
    // The export wizard with the window's selection lists (ids, types, titles, link ids); run modally.
    std::function<void(const QStringList &ids, const QStringList &types, const QStringList &titles,
                       const QStringList &linkIds)>
        Export;
    // Send to DAN with the selection lists and the user's DAN id.
    std::function<void(const QStringList &ids, const QStringList &types, const QStringList &linkIds,
                       const QString &danId)>
        SendToDAN;
    // The print choice run modally; no value when it was cancelled.
    std::function<std::optional<TPrintChoice>()> PrintChoice;
    // The report forms, each made for one run; their result is 0, or -1 when nothing was shown.
    std::function<int(bool preview)> PrintGear;      // gear list (TYPE 35)
    std::function<int(bool preview)> PrintLocations; // locations with their sites
    std::function<int(bool preview)> PrintDiveKit;   // dive kits with their contents
    std::function<int(bool preview, const QStringList &ids)> PrintDiveIndex;
    std::function<int(const QStringList &ids, bool preview)> PrintDives; // a report per dive
    // The message for a report that answered -1.
    std::function<QString()> ReportFailedText;
    // The pick-list editor and the free-dive history, run modally.
    std::function<void()> EditLists;
    std::function<void()> FreeDiveHistory;
    // The download wizard run modally, and what it reports after.
    std::function<TDownloadOutcome()> DownloadWizard;
};
