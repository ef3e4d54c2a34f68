// What the plain tree frame and the database tree frame share: the tree list (a QTreeView that hands its
// mouse, key, focus, edit and drag events to its frame), the selection model that asks the frame before
// a node joins the selection and remembers the selection order, the one-shot selection timer, the anchor
// type, the last mouse action, Shift held, the drag mark and the drag data between trees.
//
// A drag between trees carries the source tree's name and the source frame's serial number in the MIME
// type TTreeFrameBase::MimeType; a target finds the source frame by that number among the frames alive
// in this process and builds the dragged records from it. Data from anywhere else finds no frame and is
// refused.
#pragma once

#include "TreeData.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <vector>

class QMenu;
class QMimeData;
class TTreeFrameBase;

// The tree list: a tree view whose events its frame handles.
class TTreeList : public QTreeView
{
    Q_OBJECT
public:
    explicit TTreeList(TTreeFrameBase *frame);
    TTreeFrameBase *Frame() const { return m_frame; }
    // The frame is going: the focus changes that its widgets' destruction still brings reach nobody.
    void Detach() { m_frame = nullptr; }
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    bool IsDragging() const { return m_dragging; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TTreeFrameBase *m_frame;
    bool m_dragging = false;
};

// Selection that asks the frame whether each node may join it and keeps the order of selection.
class TTreeSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    TTreeSelectionModel(QAbstractItemModel *model, TTreeFrameBase *frame);

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;

    QModelIndexList SelectedInOrder() const; // first column, in the order they were selected
    // The node about to become current while the view selects it with the same call.
    QModelIndex FocusCandidate() const;

private:
    void Remember(const QItemSelection &selected, const QItemSelection &deselected);

    TTreeFrameBase *m_frame;
    std::vector<QPersistentModelIndex> m_order;
    QPersistentModelIndex m_pendingCurrent;
};

class TTreeFrameBase : public QFrame
{
    Q_OBJECT
public:
    static constexpr const char *MimeType = "application/x-varvik-tree-node";

    TTreeFrameBase(QWidget *owner, MTreeNotifier *notifier, int timerInterval);
    ~TTreeFrameBase() override;

    TTreeList *GetTreeList() const { return m_tree; }
    // The frame and its tree list carry the tree name as their objectName.
    void SetTreeName(const QString &name);
    QString TreeName() const { return objectName(); }

    // The number of selected nodes, but 1 when none is selected (also for an empty tree).
    int GetSelectedCount() const;
    // Sort mode and, when given, a copy of the type order; nothing is sorted until the tree sorts again.
    void SetSortOrder(unsigned char mode, const std::vector<int> *typeOrder);
    unsigned char SortMode() const { return m_sortMode; }
    const std::vector<int> &TypeOrder() const { return m_typeOrder; }

    QTimer &SelectionTimer() { return m_timer; }
    // The timer's tick: the selection report; an exception in it is shown, as from any tree event. Public
    // so that a settled selection can be reported at once.
    void SelectionTimerTick();
    unsigned char LastMouseAction() const { return m_lastMouseAction; }
    int AnchorType() const { return m_anchorType; }
    bool DragMark() const { return m_dragMark; }

    // The records a drag from this tree carries: the selected nodes in selection order, or, when none is
    // selected, the node the drag started on (none when there is no such node).
    TTreeDataList DraggedRecords();
    // The drag data of this tree, and the live frame a drag's data came from (null for any other data).
    QMimeData *MakeDragData() const;
    static TTreeFrameBase *SourceOf(const QMimeData *data);

    // The frames' node comparison over the type order, the sort mode and two nodes' type, date and
    // title; highestMode is the last mode with an order of its own after the type position.
    struct SortKey {
        int type = 0;
        double date = 0;
        QString title;
    };
    static int CompareNodes(unsigned char mode, unsigned char highestMode, const std::vector<int> &typeOrder,
                            const SortKey &a, const SortKey &b);

protected:
    friend class TTreeList;
    friend class TTreeSelectionModel;
    friend class TTreeDelegate;

    // Installs the model on the tree list with the frame's selection model and wires the selection events.
    void InstallModel(QAbstractItemModel *model);
    void InstallPopupMenu(QMenu *menu); // null: none
    TTreeSelectionModel *Selection() const { return m_selection; }
    QModelIndex Focused() const;
    void RestartTimer();
    // Asks CanDrag with the report list and sets the tree list's drag mode by the answer.
    void AskCanDrag();
    // Fills the report list for a selection report: the selected nodes with kind 3 when several are
    // selected, else the focused node with the last mouse action as kind.
    unsigned char FillSelectionReport();

    virtual void OnSelectionTimer() = 0;
    // The node's record, made and filled when the frame makes records on demand; null for none.
    virtual TTreeData *RecordOf(const QModelIndex &index) = 0;
    virtual int TypeOf(const QModelIndex &index) = 0;
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    virtual void OnDeleteKey() = 0;
    virtual void OnEditDone(const QModelIndex &index, const QString &text) = 0;
    virtual void OnDragOverNode(bool) {}
    virtual void OnDrop(QDropEvent *event, const QModelIndex &target, TTreeFrameBase *source) = 0;
    // After the tree list asked about the focused node: the database tree moves its focus away from a
    // node of another type than the anchor.
    virtual void AfterSelect(bool focusedRefused) { (void)focusedRefused; }

    MTreeNotifier *m_notifier;
    TTreeList *m_tree;
    TTreeDataList m_reportList;
    int m_anchorType = -1;
    unsigned char m_lastMouseAction = SelectionKind::None;
    unsigned char m_sortMode = 2;
    std::vector<int> m_typeOrder;
    QTimer m_timer;
    bool m_shiftHeld = false;
    bool m_enterShowsEditor = false; // Enter opens the title editor (the database tree)
    bool m_dragMark = false;         // while a drag moves over this tree, until it drops or leaves
    QPersistentModelIndex m_dragTag; // the node a drag of this tree started on

public:
    // The tree list's drag events, with positions in its viewport; public so that drags can be driven
    // without a window system's drag session.
    void DragMove(QDragMoveEvent *event);
    void Drop(QDropEvent *event);
    // The tree list's focus events.
    void FocusIn() { OnFocusIn(); }
    void FocusOut() { OnFocusOut(); }

private:
    // The tree list's other events.
    void Click();
    void DoubleClick();
    bool KeyDown(QKeyEvent *event); // true when the key was handled
    void KeyUp(QKeyEvent *event);
    void StartDrag();
    bool CanSelect(const QModelIndex &index, bool nothingSelected, bool &focusedRefused);

    TTreeSelectionModel *m_selection = nullptr;
    quint64 m_serial;
};
