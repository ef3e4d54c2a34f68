// How the pages, panels and dialogs that the main window holds report to it: one operation with the
// sender, a notification code and two integers (-1 where the receiver reads nothing). A reporter gets
// the owner's notifier through its SetDB operation and keeps it without owning it; the main window,
// the only implementer, outlives every reporter. Notify is called on the main thread and returns when
// the owner has finished, which may include modal dialogs.
#pragma once

#include <QObject>

template <class Sender, class Code, class A, class B> class TNotifier
{
public:
    virtual void Notify(Sender sender, Code code, A a, B b) = 0;

protected:
    ~TNotifier() = default;
};

using MNotifier = TNotifier<QObject *, const unsigned int, const int, const int>;

// The notification codes; the main window ignores any other code.
namespace NotifyCode
{
// Logbook tree, Download after community items were dropped on it: a, b = the drop target's id and type.
constexpr unsigned int DownloadDroppedItems = 0;
// Community panel, click on its title area or a node of its tree: show the community account page.
constexpr unsigned int ShowCommunityAccount = 1;
// Logbook tree, click on one of its fold arrows: nothing to do.
constexpr unsigned int FoldArrowClicked = 2;
// Device panel: a = 300 shows the device settings title, 301 the title and the device settings page.
constexpr unsigned int ShowDeviceSettings = 3;
// Logbook tree, after a confirmed deletion of the user's own item: log a user in again.
constexpr unsigned int UserDeleted = 4;
// Logbook tree, when it deletes items (before its clean-up): re-read the dives drawn in the chart.
constexpr unsigned int ItemsDeleted = 5;
// Logbook tree, Compare logs and Remove from chart: draw the selected logs together.
constexpr unsigned int DrawSelectedLogs = 6;
// Logbook tree, selection changed: a = type of the last selected item or -1, b = 1 when several are
// selected else 0; the owner shows the page of the selected node and reads neither integer.
constexpr unsigned int SelectionChanged = 7;
// No reporter sends these two: check and uncheck the search menu item.
constexpr unsigned int CheckSearchMenu = 8;
constexpr unsigned int UncheckSearchMenu = 9;
// Logbook tree, its Import command: run the import command.
constexpr unsigned int RunImport = 10;
// No reporter sends it: select the current user's node in the logbook tree.
constexpr unsigned int SelectUserNode = 11;
// Device panel, after it rebuilt its device tree: select the item a (an ITEMID) in the logbook tree.
constexpr unsigned int SelectDeviceItem = 12;
// Dive list, location and site pages (double click on a dive), search dialog (double click on a row):
// select the item a (an ITEMID) in the logbook tree, as code 12.
constexpr unsigned int SelectItem = 13;
// Logbook tree, its Print command: run the print command.
constexpr unsigned int RunPrint = 14;
} // namespace NotifyCode
