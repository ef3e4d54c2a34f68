// The community panel, third in the main window's left column: the user's items on the community service
// as the tree "VSTree" (own dive logs, communities with their logs, travel reports, published logs), the
// connect button, downloads by dragging service logs onto the logbook tree, uploads by dropping logbook
// dives on the panel, deleting on the service, and the travel report record that the travel report page
// edits. Every exchange goes through the one embedded TQZVSConnection.
//
// What the owner (the main window) relies on:
// - SetImages right after construction with the logbook's item-type images; SetDB whenever it hands out
//   the data store; ResetAllValuesFromTree after construction, a new log-in and the current user's
//   deletion; ReadyToDownload on its notification code 0; SendTravelReport when the travel report page
//   asks to send.
// - Minimised (0 open, 1 folded) is read when the left column is laid out; OnMinimizeChanged is called
//   after every fold or unfold. OnTravelReport(panel, record, false, new report) brings up the travel
//   report page on the panel's record, which lives as long as the panel.
// - The panel asks for the community account page with the owner's notification code 1 (-1, -1) on the
//   diver's clicks and the connect button; the rebuild after a sent travel report does not ask, so the
//   diver stays on the report.
// - While one service operation waits for its reply (the event loop runs), the buttons, menu items and
//   drops of the panel do nothing: the transfer files and the wait form belong to one request at a time.
//
//   TfraVScom panel(leftColumn);
//   panel.SetImages(&itemTypeImages);
//   panel.SetDB(&data, &mainWindow);
//   panel.OnMinimizeChanged = [&](QObject *) { layOutLeftColumn(); };
//   panel.ResetAllValuesFromTree();
#pragma once

#include "community/CommunityRecords.h"
#include "community/TQZVSConnection.h"
#include "shell/Notifier.h"
#include "shell/TreeData.h"

#include <QFrame>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStandardItem;
class QToolButton;
class TImageList;
class TNembo9Data;
class TfraTree;

class TfraVScom : public QFrame, public MTreeNotifier
{
    Q_OBJECT
public:
    // Item ids and types of the fixed nodes.
    static constexpr int RootId = -100;
    static constexpr int PublishedGroupId = -99;
    static constexpr int CommunitiesGroupId = -98;
    static constexpr int OwnLogsGroupId = -88;
    static constexpr int TravelReportsGroupId = -78;
    // The panel's colours, the class library's values (0x00BBGGRR).
    static constexpr unsigned PanelColour = 9146516;
    static constexpr unsigned FoldedTitleColour = 12502216;

    explicit TfraVScom(QWidget *owner = nullptr);
    ~TfraVScom() override;

    // The service's display name: title bar, root caption while connected, connect button's hint.
    static QString ServiceName();

    void SetImages(const TImageList *images);
    void SetDB(TNembo9Data *db, MNotifier *notifier);
    void ResetAllValuesFromTree();
    void RefreshList();
    void ReadyToDownload(int folderId, int folderType);
    void SendTravelReport();
    // The connection's list-entry callback: one node per entry by its list code; answers the node or null.
    void *AddItemToTree(std::unique_ptr<DownloadedListItems> entry);

    // Published handlers.
    void lblTitleClick();
    void FrameResize();
    void VSFrameActiveNotify();
    void btnConnectClick();
    void miSendClick();
    // Decides the popup's items for the concerned node; the right-click opens the menu only when it
    // offers something.
    void popMenuPopup();
    void mnuDeleteClick();
    void mnuAddTravelReportClick();
    void mnuEditTravelReportClick();
    void mnuViewLogsClick();
    void FillAllLogsToReport();
    void ViewLogs();

    // MTreeNotifier, for the panel's own tree.
    void SelectionChanged(QObject *sender, TTreeDataList &records, unsigned char kind) override;
    void CanSelectNode(QObject *sender, int type, bool &allow) override;
    void NodeEdited(QObject *sender, TTreeData *record) override;
    void CanDrag(TTreeDataList &records, bool &allow) override;
    void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) override;
    void DragDrop(QObject *source, QObject *targetFrame, TTreeDataList &records, TTreeData *target) override;
    void DeleteNodes(QObject *sender, TTreeDataList &records, bool &confirmed) override;
    void NodesDeleted(QObject *sender, TTreeDataList &records) override;

    // The members, in the order the owner and the travel report page know them.
    TNembo9Data *m_db = nullptr;
    MNotifier *m_notifier = nullptr;
    int Minimised = 0;
    std::function<void(QObject *sender)> OnMinimizeChanged;
    std::function<void(QObject *sender, Nembo9TravelReport *report, bool send, bool newReport)>
        OnTravelReport;
    TQZVSConnection m_connection;
    TfraTree *m_tree = nullptr;
    // Pending uploads, filled together line by line: item ids, item types, community ids (decimal texts).
    QStringList m_uploadIds;
    QStringList m_uploadTypes;
    QStringList m_uploadCommunities;
    bool m_publish = false;
    std::unique_ptr<Nembo9TravelReport> m_report;

    // Controls.
    QFrame *panMain = nullptr;
    QLabel *lblTitle = nullptr;
    QToolButton *imgRedRight = nullptr;
    QToolButton *imgRedRightMinimized = nullptr;
    QFrame *Panel2 = nullptr;
    QToolButton *btnConnect = nullptr;
    QFrame *bvlMiddle = nullptr;
    QToolButton *imgRedRightBottom = nullptr;
    QMenu *popConfirm = nullptr;
    QAction *miSend = nullptr;
    QMenu *popMenu = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuAddTravelReport = nullptr;
    QAction *mnuEditTravelReport = nullptr;
    QAction *mnuViewLogs = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // The fixed nodes present take the titles of the language in force.
    void RetitleFixedNodes();
    // True while a service operation of the panel or its connection is under way.
    bool Busy() const { return m_running > 0 || m_connection.Waiting(); }
    class Running;

    void ClearTree();
    QStandardItem *AddFixedNode(int id, int type, int image, const QString &title);
    // Every node, parents before their children, from the first node on, expanded or not.
    std::vector<QStandardItem *> AllNodes() const;
    QStandardItem *ItemOf(const TTreeData *record) const;
    QStandardItem *FindNode(int itemId, int type) const;
    // The one node an operation on a single node concerns: the selected one, or the focused one when none
    // is selected; null when several are selected or there is none.
    QStandardItem *SingleNode() const;
    void LoadCommunityLogs(QStandardItem *community);
    // A right-click on the tree at this point of its list.
    void ShowPopupMenu(const QPoint &at);
    void FillOwnLogs(Nembo9TravelReport &report) const;
    static bool AcceptsUpload(QObject *source, const TTreeDataList &records);

    int m_running = 0;
    // Set when a rebuild selected the root: the tree's next report of it is no click of the user's.
    bool m_rebuildSelection = false;
    // A release of the mouse button, or a double click, on the tree since its last selection report.
    bool m_clicked = false;
    bool m_doubleClicked = false;
    // The tree list's viewport, whose mouse events the panel watches.
    QWidget *m_treeViewport = nullptr;
    // The list entries behind the nodes; they outlive their nodes until the tree is built again.
    std::vector<std::unique_ptr<DownloadedListItems>> m_entries;
    QString m_serviceName;
};
