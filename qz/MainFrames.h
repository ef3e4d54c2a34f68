// What the main window asks of the frames in its pages and panels: the profile chart, the dive list, the
// log details, simulation, user, boat, gear, site, location and dive kit pages, the device panel and its
// settings page, and the community panel with its account and travel report pages.
//
// The window reaches those frames through these operations, which the program fills in when it creates the
// frames on the window's tab sheets (program/PageFrames), and which tests fill with doubles, so that the
// window is tested without the frames. An operation left empty is a frame the window does not hold: the
// window skips the call and goes on as if the frame had done nothing.
#pragma once

#include "Notifier.h"

#include <QList>
#include <QStringList>

#include <functional>

class TNembo9Data;
class TfrmSettings;
struct Nembo9TravelReport;

// The dive list page's input: the items whose contents (IsFolder) or which themselves are listed.
struct TDiveListRequest {
    QStringList ItemIds;
    QStringList ItemTypes;
    bool IsFolder = false;
};

// One row of the dive list page's grid: its TYPE, ITEMID and NAME cells.
struct TDiveListRow {
    int type = -1;
    QString itemId;
    QString name;
};

struct TMainFrames {
    struct Chart {
        QObject *frame = nullptr; // the chart frame as the sender of its callbacks
        std::function<void(TNembo9Data *)> SetDB;
        std::function<void(const QStringList &ids, const QStringList &titles)> DrawLogs;
        std::function<void()> CalcSimu;
        std::function<void()> RefreshDrawnLogs;
        std::function<void(int itemId)> SelectLog;
        std::function<void()> RefreshSeries_SAC;
        std::function<void()> LoadSelectedLogInfo;
        // The values the window sets before drawing.
        std::function<void(int type)> SetItemType;
        std::function<void(bool gaugeMode)> SetGaugeMode;
        std::function<void(bool nitrox)> SetNitrox;
        std::function<int()> DrawnCount;
        std::function<void(int count)> SetDrawnCount;
        // The chart and its four show buttons visible or hidden.
        std::function<void(bool visible)> SetVisible;
        // The double-clicked time in seconds, the chart's own handling of the double click, the sample
        // interval of the drawn dive, and the item id of the chart's focused compare entry (-1 for none).
        std::function<double()> GetSelectedTime;
        std::function<void()> ChartDiveLogDblClick;
        std::function<int()> SampleInterval;
        std::function<int()> FocusedLogId;
    } chart;

    struct DiveList {
        QObject *frame = nullptr; // the dive list page as the sender of its callbacks
        std::function<void(TNembo9Data *, MNotifier *)> SetDB;
        std::function<void(const TDiveListRequest &)> ReLoad;
        std::function<int()> RowCount;
        std::function<void()> SelectFirstRow;
        std::function<bool()> FirstItemIsDive;
        std::function<int()> SelectedDiveId;               // the focused row's ITEMID, -1 for none
        std::function<QList<TDiveListRow>()> SelectedRows; // in grid order
    } diveList;

    struct LogDetails {
        std::function<void(TNembo9Data *)> SetDB;
        std::function<void(int logId, int linkId)> SetValues;
        std::function<QString()> GasModelText; // the text of its gas model box
        std::function<void()> FirstProfileRow;
        std::function<void()> RefreshQueries;
        // Makes "Profile" the active tab and lets the page react to it.
        std::function<void()> ShowProfileTab;
        // The profile grid: its row count, the time cell of a row as an integer, and focusing a row in the
        // time column, which also gives the grid the focus.
        std::function<int()> ProfileRowCount;
        std::function<int(int row)> ProfileRowTime;
        std::function<void(int row)> FocusProfileRow;
    } logDetails;

    struct SimuDetails {
        std::function<void(TNembo9Data *)> SetDB;
        std::function<void()> ReLoad;
        std::function<int()> GasModelIndex; // the selected item of its gas model row
        std::function<void(int value)> SelectionChanged;
        std::function<void()> FirstSampleRow;
    } simuDetails;

    struct User {
        std::function<void(TNembo9Data *)> SetDB;
        // Puts a second user page into the settings dialog, with the data module and cylinder list.
        std::function<void(TfrmSettings &dialog)> PlaceInSettings;
        // Unbinds (false) and binds again (true) the user page's name editor.
        std::function<void(bool bound)> BindUserName;
    } user;

    struct Boat {
        std::function<void(TNembo9Data *)> SetDB;
        std::function<void()> BoatMode;
    } boat;

    struct Gear {
        std::function<void(TNembo9Data *)> SetDB;
    } gear;

    struct Place {
        std::function<void(TNembo9Data *, MNotifier *)> SetDB;
        std::function<void()> ReLoad;
    } site, location;

    struct DiveKit {
        std::function<void(TNembo9Data *)> SetDB;
        std::function<void(int kitId)> LoadLists;
    } diveKit;

    struct Device {
        QObject *frame = nullptr; // the device panel, which the download wizard reads the instrument through
        std::function<void(TNembo9Data *, MNotifier *)> SetDB;
        std::function<void(int folderId)> SetTargetFolder;
        std::function<void()> ClearList;
        // Rebuilds the device tree and selects the device of that serial number (0: none).
        std::function<void(int serialNumber)> LoadDeviceTree;
        // Shows the model of that name, after a download.
        std::function<void(const QString &modelName)> SetDeviceModel;
        // The device settings page: its ports read again under its loading flag.
        std::function<void()> RefreshPorts;
    } device;

    struct Community {
        std::function<void(TNembo9Data *, MNotifier *)> SetDB;
        std::function<void(int folderId, int folderType)> ReadyToDownload;
        std::function<void()> ResetAllValuesFromTree;
        std::function<void()> SendTravelReport;
        std::function<void(TNembo9Data *)> SetAccountDB;
        std::function<void(TNembo9Data *)> SetTravelReportDB;
        std::function<void(Nembo9TravelReport *report, bool newReport)> SetTravelReport;
    } community;
};
