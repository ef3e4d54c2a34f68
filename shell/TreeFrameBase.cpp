// The tree list, its selection model and the machinery that the two tree frames share.
#include "TreeFrameBase.h"

#include "GuardedCall.h"
#include "datastore/TNembo9Data.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace
{
// The frames alive in this process, by serial number: the drag data names its source by number.
QHash<quint64, TTreeFrameBase *> &LiveFrames()
{
    static QHash<quint64, TTreeFrameBase *> frames;
    return frames;
}
// Numbers only grow and are not reused, so drag data naming a frame that is gone cannot match a
// frame created later.
quint64 s_nextSerial = 1;

// A type that the order does not list gets the position after the last entry: with the order {3,
// 1}, type 3 gives 0, type 1 gives 1 and type 7 gives 2. Unlisted types therefore sort last and
// tie with each other.
int Position(const std::vector<int> &order, int type)
{
    auto it = std::find(order.begin(), order.end(), type);
    return static_cast<int>(it - order.begin());
}

// Keeps differences below one: converting a date difference of 0.25 straight to int would give 0
// and make the two dates look equal.
int Sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
} // namespace

// The in-place title editor hands the finished text to the frame, which decides what is written.
class TTreeDelegate : public QStyledItemDelegate
{
public:
    TTreeDelegate(TTreeFrameBase *frame) : QStyledItemDelegate(frame), m_frame(frame) {}

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line == nullptr)
            return;
        // The index is held persistently because handling the edit may change the model while the
        // frame still needs the node.
        QPersistentModelIndex node(index);
        QString text = line->text();
        GuardedCall("TTreeDelegate::setModelData -> ", [&] { m_frame->OnEditDone(node, text); });
    }

private:
    friend class TTreeFrameBase;
    TTreeFrameBase *m_frame;
};

// ---------------------------------------------------------------------------------------- tree list

TTreeList::TTreeList(TTreeFrameBase *frame) : QTreeView(frame), m_frame(frame)
{
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoScroll(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setExpandsOnDoubleClick(true);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    header()->setStretchLastSection(true);
}

void TTreeList::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so that Click sees the selection as this mouse action leaves it.
    QTreeView::mouseReleaseEvent(event);
    GuardedCall("TTreeList::mouseReleaseEvent -> ", [&] { m_frame->Click(); });
}

void TTreeList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    GuardedCall("TTreeList::mouseDoubleClickEvent -> ", [&] { m_frame->DoubleClick(); });
}

void TTreeList::keyPressEvent(QKeyEvent *event)
{
    // The frame sees the key before the view does: KeyDown has to note Shift before the view moves
    // the selection, because CanSelect reads that flag. A key the frame handled does not reach the
    // view, while a failed handler counts as not handled.
    if (!GuardedCall("TTreeList::keyPressEvent -> ", false, [&] { return m_frame->KeyDown(event); }))
        QTreeView::keyPressEvent(event);
}

void TTreeList::keyReleaseEvent(QKeyEvent *event)
{
    GuardedCall("TTreeList::keyReleaseEvent -> ", [&] { m_frame->KeyUp(event); });
    QTreeView::keyReleaseEvent(event);
}

void TTreeList::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    // The frame pointer is null once the frame's destructor has called Detach, and focus events
    // can still arrive after that.
    if (m_frame != nullptr)
        GuardedCall("TTreeList::focusInEvent -> ", [&] { m_frame->OnFocusIn(); });
}

void TTreeList::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    if (m_frame != nullptr)
        GuardedCall("TTreeList::focusOutEvent -> ", [&] { m_frame->OnFocusOut(); });
}

void TTreeList::startDrag(Qt::DropActions)
{
    // Stays set for the whole drag, because StartDrag returns only when the drag has ended.
    m_dragging = true;
    GuardedCall("TTreeList::startDrag -> ", [&] { m_frame->StartDrag(); });
    m_dragging = false;
}

void TTreeList::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the data format is checked here. Whether a particular node takes the drop is decided on
    // each move, and Qt sends those moves only after the enter event was accepted.
    if (event->mimeData()->hasFormat(QString::fromLatin1(TTreeFrameBase::MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTreeList::dragMoveEvent(QDragMoveEvent *event)
{
    // The base handler is not called, since it would judge the drop by the model's own rules, so
    // the scrolling near the edges has to be started here.
    startAutoScroll();
    GuardedCall("TTreeList::dragMoveEvent -> ", [&] { m_frame->DragMove(event); });
}

void TTreeList::dragLeaveEvent(QDragLeaveEvent *event)
{
    GuardedCall("TTreeList::dragLeaveEvent -> ", [&] { m_frame->OnDragOverNode(false); });
    QTreeView::dragLeaveEvent(event);
}

void TTreeList::dropEvent(QDropEvent *event)
{
    GuardedCall("TTreeList::dropEvent -> ", [&] { m_frame->Drop(event); });
}

// ---------------------------------------------------------------------------------- selection model

TTreeSelectionModel::TTreeSelectionModel(QAbstractItemModel *model, TTreeFrameBase *frame)
    : QItemSelectionModel(model, frame), m_frame(frame)
{
    // Connected before the frame's own handlers of this signal, so the remembered order is already
    // up to date when they run.
    connect(this, &QItemSelectionModel::selectionChanged, this, &TTreeSelectionModel::Remember);
}

void TTreeSelectionModel::setCurrentIndex(const QModelIndex &index,
                                          QItemSelectionModel::SelectionFlags command)
{
    // Qt selects the new node before it makes it current. Without this note, CanSelect would take
    // the previously focused node for the focused one during that selection.
    m_pendingCurrent = index;
    QItemSelectionModel::setCurrentIndex(index, command);
    m_pendingCurrent = QPersistentModelIndex();
}

QModelIndex TTreeSelectionModel::FocusCandidate() const
{
    return (m_pendingCurrent.isValid() ? QModelIndex(m_pendingCurrent) : currentIndex()).siblingAtColumn(0);
}

void TTreeSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    // Qt's mouse and key handling select through here: the owner's answer and the frame's follow-up may
    // throw, and nothing may leave for the event dispatch. A failed question leaves the selection as it was.
    GuardedCall("TTreeSelectionModel::select -> ", [&] {
        // Commands that only clear or deselect add no node, so they pass through without a
        // question.
        if (!(command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle))) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        // With Clear in the command the old selection is about to go, so rows selected now count
        // as new ones and have to be asked about again.
        const bool clearing = (command & QItemSelectionModel::Clear) != 0;
        QItemSelection allowed;
        bool focusedRefused = false;
        for (const QItemSelectionRange &range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                QModelIndex node = model()->index(row, 0, range.parent());
                auto keep = [&] {
                    allowed.select(node.siblingAtColumn(range.left()), node.siblingAtColumn(range.right()));
                };
                if (!clearing && isRowSelected(row, range.parent())) {
                    keep(); // already selected: staying or toggled off needs no question
                    continue;
                }
                // The selection is applied only after the loop, so this answer is the same for
                // each new row of one call, even after earlier rows were allowed.
                bool nothingSelected = clearing || !hasSelection();
                if (m_frame->CanSelect(node, nothingSelected, focusedRefused))
                    keep();
            }
        }
        // Applied even when no row was allowed: a command that also clears must still drop the old
        // selection.
        QItemSelectionModel::select(allowed, command);
        // Runs after the selection is in place, so that a frame may move the focus away from a
        // refused node.
        m_frame->AfterSelect(focusedRefused);
    });
}

// Only the first column is recorded, so a row enters once however many columns it has. A node that
// is deselected and selected again moves to the end: from A, B, C, toggling A twice leaves B, C,
// A.
void TTreeSelectionModel::Remember(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0)
            std::erase(m_order, QPersistentModelIndex(index));
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0)
            m_order.emplace_back(index);
}

QModelIndexList TTreeSelectionModel::SelectedInOrder() const
{
    QModelIndexList result;
    // Entries whose node is gone or no longer selected are passed over rather than removed, which
    // lets this method stay const.
    for (const QPersistentModelIndex &index : m_order)
        if (index.isValid() && isSelected(index) && !result.contains(index))
            result << index;
    // Rows whose selection came back from a layout change keep their place in tree order at the end.
    for (const QModelIndex &index : selectedRows(0))
        if (!result.contains(index))
            result << index;
    return result;
}

// ------------------------------------------------------------------------------------------- frame

TTreeFrameBase::TTreeFrameBase(QWidget *owner, MTreeNotifier *notifier, int timerInterval)
    : QFrame(owner), m_notifier(notifier), m_tree(new TTreeList(this)), m_serial(s_nextSerial++)
{
    // From here on SourceOf can find this frame by its number. The selection model is still null,
    // so a derived frame must call InstallModel before anything that reads the selection or the
    // focus.
    LiveFrames().insert(m_serial, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setItemDelegate(new TTreeDelegate(this));
    m_timer.setSingleShot(true);
    m_timer.setInterval(timerInterval);
    connect(&m_timer, &QTimer::timeout, this, &TTreeFrameBase::SelectionTimerTick);
}

TTreeFrameBase::~TTreeFrameBase()
{
    // The child widgets are destroyed after this body has run, and the focus changes this causes
    // would otherwise call into a frame whose derived part is already gone.
    m_tree->Detach();
    // A drag still under way from this tree then finds no source and is refused, instead of
    // reaching a dead pointer.
    LiveFrames().remove(m_serial);
}

void TTreeFrameBase::SelectionTimerTick()
{
    GuardedCall("TTreeFrameBase::SelectionTimerTick -> ", [this] { OnSelectionTimer(); });
}

void TTreeFrameBase::InstallModel(QAbstractItemModel *model)
{
    m_tree->setModel(model);
    // setModel has just given the view a selection model of its own. The view does not delete it
    // when another replaces it, so it is kept here and deleted after the exchange.
    QItemSelectionModel *old = m_tree->selectionModel();
    m_selection = new TTreeSelectionModel(model, this);
    m_tree->setSelectionModel(m_selection);
    delete old;
    // Moving to another node usually raises both signals. Both restart the same one-shot timer, so
    // together they lead to a single report.
    connect(m_selection, &QItemSelectionModel::currentChanged, this, [this] { RestartTimer(); });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] { RestartTimer(); });
}

void TTreeFrameBase::InstallPopupMenu(QMenu *menu)
{
    if (menu == nullptr)
        return;
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, as for any scroll area, so the viewport
    // does the mapping.
    connect(m_tree, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &pos) { menu->popup(m_tree->viewport()->mapToGlobal(pos)); });
}

void TTreeFrameBase::SetTreeName(const QString &name)
{
    setObjectName(name);
    m_tree->setObjectName(name);
}

int TTreeFrameBase::GetSelectedCount() const
{
    const int n = static_cast<int>(m_selection->selectedRows(0).size());
    return n == 0 ? 1 : n;
}

void TTreeFrameBase::SetSortOrder(unsigned char mode, const std::vector<int> *typeOrder)
{
    // Without a type order the previous one stays in force and only the mode changes.
    m_sortMode = mode;
    if (typeOrder != nullptr)
        m_typeOrder = *typeOrder;
}

QModelIndex TTreeFrameBase::Focused() const
{
    return m_selection->currentIndex().siblingAtColumn(0);
}

// Each call pushes the report back by the full interval: with an interval of 300 ms, changes at 0
// and 200 ms give one tick at 500 ms. Running quickly through nodes thus reports only where the
// selection settles.
void TTreeFrameBase::RestartTimer()
{
    m_timer.stop();
    m_timer.start();
}

// Reads the report list as it stands, so FillSelectionReport has to run first. An owner that
// leaves the answer alone permits dragging.
void TTreeFrameBase::AskCanDrag()
{
    bool allow = true;
    m_notifier->CanDrag(m_reportList, allow);
    m_tree->setDragEnabled(allow);
}

unsigned char TTreeFrameBase::FillSelectionReport()
{
    m_reportList.clear();
    const QModelIndexList selected = m_selection->SelectedInOrder();
    // Nodes without a record are left out of the list, but the kind is still Several, so a
    // receiver should not infer the number of records from the kind.
    if (selected.size() > 1) {
        for (const QModelIndex &index : selected)
            if (TTreeData *record = RecordOf(index))
                m_reportList.push_back(record);
        return SelectionKind::Several;
    }
    // With one or no node selected the focused node is reported, whether or not it is the selected
    // one. The list stays empty when nothing has the focus.
    if (TTreeData *record = RecordOf(Focused()))
        m_reportList.push_back(record);
    return m_lastMouseAction;
}

void TTreeFrameBase::Click()
{
    // A click can leave nothing selected, as when Ctrl takes away the only selected node; the
    // focused node is then selected again. This passes through CanSelect, where without Shift it
    // also becomes the new anchor.
    if (!m_selection->hasSelection() && Focused().isValid())
        m_selection->select(Focused(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_lastMouseAction = SelectionKind::Click;
    // Needed even when the selection did not change: clicking the selected node again raises no
    // selection signal but is still reported.
    RestartTimer();
}

void TTreeFrameBase::DoubleClick()
{
    m_lastMouseAction = SelectionKind::DoubleClick;
    RestartTimer();
}

bool TTreeFrameBase::CanSelect(const QModelIndex &index, bool nothingSelected, bool &focusedRefused)
{
    const bool focused = index.siblingAtColumn(0) == m_selection->FocusCandidate();
    // INT_MIN marks a failed read, which leaves -1 and other negative values usable as types.
    const int type = GuardedCall("TTreeFrameBase::CanSelect -> ", INT_MIN, [&] { return TypeOf(index); });
    if (type == INT_MIN)
        return false; // a node whose type cannot be read is not selected
    // The first node of a selection is taken without asking the owner, and its type becomes the
    // anchor for those that follow. With Shift held the old anchor stays, because the selection is
    // then being extended.
    if (focused && nothingSelected && !m_shiftHeld) {
        m_anchorType = type;
        return true;
    }
    // The owner receives the frame's own answer and may overrule it either way: with anchor type
    // 2, a node of type 2 arrives allowed and one of type 5 arrives refused.
    bool allow = type == m_anchorType;
    m_notifier->CanSelectNode(this, type, allow);
    if (focused && type != m_anchorType && !allow)
        focusedRefused = true;
    return allow;
}

bool TTreeFrameBase::KeyDown(QKeyEvent *event)
{
    // Only Shift by itself sets the flag; Ctrl and Shift together leave it as it was.
    if (event->modifiers() == Qt::ShiftModifier)
        m_shiftHeld = true;
    // While a title is being edited, Delete must not remove the nodes.
    if (event->key() == Qt::Key_Delete && !m_tree->IsEditing()) {
        OnDeleteKey();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_enterShowsEditor &&
        m_tree->editTriggers() != QAbstractItemView::NoEditTriggers && Focused().isValid()) {
        m_tree->edit(Focused());
        return true;
    }
    return false;
}

void TTreeFrameBase::KeyUp(QKeyEvent *event)
{
    // Releasing another key while Shift is still down keeps the flag.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_shiftHeld = false;
}

// ------------------------------------------------------------------------------------------ dragging

QMimeData *TTreeFrameBase::MakeDragData() const
{
    auto *data = new QMimeData;
    // The data is the tree name, a line feed and the serial number, such as LocalData and 3.
    // SourceOf requires exactly these two parts, so a tree name must not contain a line feed.
    data->setData(QString::fromLatin1(MimeType),
                  (TreeName() + QLatin1Char('\n') + QString::number(m_serial)).toUtf8());
    return data;
}

TTreeFrameBase *TTreeFrameBase::SourceOf(const QMimeData *data)
{
    if (data == nullptr)
        return nullptr;
    const QStringList parts =
        QString::fromUtf8(data->data(QString::fromLatin1(MimeType))).split(QLatin1Char('\n'));
    // Data without this format reads as empty and splits into one part, so foreign drags end here.
    if (parts.size() != 2)
        return nullptr;
    bool ok = false;
    const quint64 serial = parts[1].toULongLong(&ok);
    TTreeFrameBase *frame = ok ? LiveFrames().value(serial) : nullptr;
    // The name has to match as well as the number, so a frame renamed during the drag is no longer
    // found.
    return frame != nullptr && frame->TreeName() == parts[0] ? frame : nullptr;
}

TTreeDataList TTreeFrameBase::DraggedRecords()
{
    TTreeDataList list;
    const QModelIndexList selected = m_selection->SelectedInOrder();
    for (const QModelIndex &index : selected)
        if (TTreeData *record = RecordOf(index))
            list.push_back(record);
    // The persistent index becomes invalid if the node is removed during the drag, and the list is
    // then empty.
    if (selected.isEmpty() && m_dragTag.isValid())
        if (TTreeData *record = RecordOf(m_dragTag))
            list.push_back(record);
    return list;
}

void TTreeFrameBase::StartDrag()
{
    QModelIndex node = m_tree->currentIndex().siblingAtColumn(0);
    if (!node.isValid())
        return;
    m_dragMark = true;
    // Called for its effect alone: where records are made on demand, the node has one before the
    // drag begins.
    RecordOf(node);
    m_dragTag = node;
    auto *drag = new QDrag(m_tree);
    drag->setMimeData(MakeDragData());
    // Runs its own event loop until the drop or the cancel, so events of this and other trees are
    // handled before the next line.
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
    m_dragMark = false;
}

void TTreeFrameBase::DragMove(QDragMoveEvent *event)
{
    const QModelIndex node = m_tree->indexAt(event->position().toPoint()).siblingAtColumn(0);
    if (!node.isValid()) {
        event->ignore();
        return;
    }
    OnDragOverNode(true);
    TTreeFrameBase *source = SourceOf(event->mimeData());
    TTreeData *target = RecordOf(node);
    if (source == nullptr || target == nullptr) {
        event->ignore();
        return;
    }
    // The records come from the source tree, but the question goes to the owner of this tree, the
    // target. They are collected anew on each move and accepted unless the owner objects.
    TTreeDataList records = source->DraggedRecords();
    bool accept = true;
    m_notifier->DragOver(source, records, target, accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTreeFrameBase::Drop(QDropEvent *event)
{
    // A drop ends the drag over this tree, and Qt sends no drag-leave after it.
    OnDragOverNode(false);
    const QModelIndex node = m_tree->indexAt(event->position().toPoint()).siblingAtColumn(0);
    TTreeFrameBase *source = SourceOf(event->mimeData());
    if (!node.isValid() || source == nullptr) {
        event->ignore();
        return;
    }
    // DragOver is not asked again here; the drop relies on the answer to the last move.
    event->acceptProposedAction();
    OnDrop(event, node, source);
}

// ------------------------------------------------------------------------------------------- sorting

int TTreeFrameBase::CompareNodes(unsigned char mode, unsigned char highestMode,
                                 const std::vector<int> &typeOrder, const SortKey &a, const SortKey &b)
{
    // The type position comes before any mode and is not reversed by the descending ones, so
    // groups of types keep their places. Only the sign of the result has a meaning, not its size.
    const int position = Position(typeOrder, a.type) - Position(typeOrder, b.type);
    if (position != 0)
        return position;
    // A mode beyond the caller's highest leaves nodes of equal position tied: with highestMode 5,
    // mode 6 ends here.
    if (mode > highestMode)
        return 0;
    auto byTitle = [&](bool descending) {
        // Surrounding blanks and case do not count, so " reef" and "Reef" tie.
        int c = a.title.trimmed().toUpper().compare(b.title.trimmed().toUpper(), Qt::CaseSensitive);
        return descending ? -c : c;
    };
    const bool datedKind = a.type == ikDiveLog || a.type == ikSimulation || a.type == ikShortcut;
    switch (mode) {
    case 0:
        return Sign(a.date - b.date);
    case 1:
        return Sign(b.date - a.date);
    case 2:
        return byTitle(false);
    case 3:
        return byTitle(true);
    case 4:
        // Modes 4 and 5 mix two orders: the dated kinds go by date and the others by title, both
        // ascending in 4 and descending in 5.
        return datedKind ? Sign(a.date - b.date) : byTitle(false);
    case 5:
        return datedKind ? Sign(b.date - a.date) : byTitle(true);
    case 6:
    case 7: {
        // The title only breaks ties between equal dates, and it ascends in both modes. In mode 7,
        // dates 10 and 12 give 1, so the later date comes first. Unlike byTitle, this comparison
        // counts case and blanks.
        int byDate = mode == 6 ? Sign(a.date - b.date) : Sign(b.date - a.date);
        return byDate != 0 ? byDate : a.title.compare(b.title, Qt::CaseSensitive);
    }
    default:
        return 0;
    }
}
