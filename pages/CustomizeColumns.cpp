// The column customizer's list of columns, its buttons and the stored layout.
#include "CustomizeColumns.h"

#include "DBColumnList.h"
#include "DataAwareModel.h"

#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Offers the columns of a list as checkable entries to move, show and hide. Each showing of the
// dialog rebuilds the entries from the list given to SetGrid, in screen order, each entry carrying
// its column number. Moves go straight to the list, whereas check marks wait until Button1Click
// applies them, stores the layout and closes. Row r of the entries stands for position r +
// FirstOffered, and MoveSelected keeps that true by moving column and entry together.
QPointer<TfrmCustomizeColumns> frmCustomizeColumns;

namespace
{
// The item data role that holds an entry's column number. Entries are matched to columns by it and
// not by row, because rows change with each move.
constexpr int ColumnRole = Qt::UserRole + 1;
}

TfrmCustomizeColumns::TfrmCustomizeColumns(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCustomizeColumns"));
    setModal(true);
    auto *layout = new QGridLayout(this);
    // The widgets made here without a parent are adopted by the dialog once their layouts join its
    // layout.
    m_visible = new QLabel;
    layout->addWidget(m_visible, 0, 0, 1, 2);
    m_hint = new QLabel;
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint, 1, 0, 1, 2);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lbColumns"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_list, 2, 0);
    auto *side = new QVBoxLayout;
    m_moveUp = new QPushButton;
    m_moveDown = new QPushButton;
    m_show = new QPushButton;
    m_hide = new QPushButton;
    for (QPushButton *b : {m_moveUp, m_moveDown, m_show, m_hide}) {
        // A push button in a dialog is auto-default unless told otherwise, and Enter would then
        // press a focused side button instead of Ok.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();
    layout->addLayout(side, 2, 1);
    auto *bottom = new QHBoxLayout;
    m_reset = new QPushButton;
    m_reset->setAutoDefault(false);
    m_reset->setEnabled(false);
    m_ok = new QPushButton;
    m_ok->setDefault(true);
    bottom->addWidget(m_reset);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    layout->addLayout(bottom, 3, 0, 1, 2);
    resize(420, 420);

    connect(m_list, &QListWidget::currentItemChanged, this, [this] { lbColumnsChange(); });
    // Show and Hide depend on the check mark, so ticking an entry must refresh the buttons as much
    // as selecting another one.
    connect(m_list, &QListWidget::itemChanged, this, [this] { lbColumnsChange(); });
    connect(m_moveUp, &QPushButton::clicked, this, &TfrmCustomizeColumns::MoveUpClick);
    connect(m_moveDown, &QPushButton::clicked, this, &TfrmCustomizeColumns::MoveDownClick);
    connect(m_show, &QPushButton::clicked, this, &TfrmCustomizeColumns::ShowClick);
    connect(m_hide, &QPushButton::clicked, this, &TfrmCustomizeColumns::HideClick);
    connect(m_ok, &QPushButton::clicked, this, &TfrmCustomizeColumns::Button1Click);
    retranslateUi();
}

void TfrmCustomizeColumns::retranslateUi()
{
    setWindowTitle(tr("Customize columns"));
    m_visible->setText(tr("Visible columns:"));
    m_hint->setText(tr("Check the columns that you would like to make visible. Use the MoveUp and Move Down "
                       "buttons to reorder the columns."));
    m_moveUp->setText(tr("Move Up"));
    m_moveDown->setText(tr("Move Down"));
    m_show->setText(tr("Show"));
    m_hide->setText(tr("Hide"));
    m_reset->setText(tr("Reset defaults"));
    m_ok->setText(tr("Ok"));
}

void TfrmCustomizeColumns::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmCustomizeColumns::SetGrid(TDBColumnList *grid)
{
    // Cuts the link to the previous list, so that its header changes no longer reach this dialog.
    // On the first call the connection is still empty and nothing happens.
    disconnect(m_captions);
    m_grid = grid;
    // The list's owner sets its captions on a language change, before or after this dialog hears of it.
    if (grid != nullptr)
        m_captions =
            connect(grid->Model(), &QAbstractItemModel::headerDataChanged, this, [this] { ShowCaptions(); });
}

void TfrmCustomizeColumns::ShowCaptions()
{
    if (!m_grid)
        return;
    // Each setText would otherwise emit itemChanged and run lbColumnsChange once per entry.
    const QSignalBlocker block(m_list);
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setText(m_grid->Caption(ColumnOf(m_list->item(row))));
}

void TfrmCustomizeColumns::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmCustomizeColumns::FormShow()
{
    m_list->clear();
    if (!m_grid) {
        // Closed from the event loop: rejecting inside the show would leave the modal loop running.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const QSignalBlocker block(m_list);
    // With FirstOffered at 4 and seven columns, positions 4 to 6 become rows 0 to 2.
    for (int position = FirstOffered; position < m_grid->ColumnCount(); ++position) {
        const int column = m_grid->ColumnAt(position);
        auto *item = new QListWidgetItem(m_grid->Caption(column), m_list);
        item->setData(ColumnRole, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid->IsVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    // Nothing starts selected. The list's signals are blocked here, so the buttons have to be
    // refreshed by the direct call that follows.
    m_list->setCurrentRow(-1);
    lbColumnsChange();
}

int TfrmCustomizeColumns::ColumnOf(const QListWidgetItem *item) const
{
    return item ? item->data(ColumnRole).toInt() : -1;
}

void TfrmCustomizeColumns::lbColumnsChange()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !m_grid) {
        for (QPushButton *b : {m_moveUp, m_moveDown, m_show, m_hide})
            b->setEnabled(false);
        return;
    }
    const int position = m_grid->PositionOf(ColumnOf(item));
    const bool checked = item->checkState() == Qt::Checked;
    // The first offered position is the upper limit; columns to the left of it have no entry to
    // change places with.
    m_moveUp->setEnabled(position != FirstOffered);
    m_moveDown->setEnabled(position != m_grid->ColumnCount() - 1);
    m_show->setEnabled(!checked);
    m_hide->setEnabled(checked);
}

void TfrmCustomizeColumns::ShowClick()
{
    // The new check state emits itemChanged, which refreshes the buttons. The column itself stays
    // hidden until Ok.
    if (QListWidgetItem *item = m_list->currentItem())
        item->setCheckState(Qt::Checked);
}

void TfrmCustomizeColumns::HideClick()
{
    if (QListWidgetItem *item = m_list->currentItem())
        item->setCheckState(Qt::Unchecked);
}

void TfrmCustomizeColumns::MoveSelected(int step)
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || !m_grid)
        return;
    const int row = m_list->row(item);
    const int target = row + step;
    const int column = ColumnOf(item);
    const int position = m_grid->PositionOf(column);
    // From row 0 a step of -1 gives target -1, and from the last row +1 gives the count; both end
    // here before the column is moved.
    if (target < 0 || target >= m_list->count() || position + step < FirstOffered)
        return;
    m_grid->MoveColumn(column, position + step);
    // The entry keeps its check (a visibility change not yet applied) as it moves.
    QListWidgetItem *moved = m_list->takeItem(row);
    // takeItem gave up the list's ownership of the entry, and inserting it hands the ownership
    // back.
    m_list->insertItem(target, moved);
    // Taking the entry out made another one current, so the moved entry is selected again and can
    // be moved further by repeated clicks.
    m_list->setCurrentItem(moved);
    lbColumnsChange();
}

void TfrmCustomizeColumns::MoveUpClick()
{
    MoveSelected(-1);
}
void TfrmCustomizeColumns::MoveDownClick()
{
    MoveSelected(+1);
}

void TfrmCustomizeColumns::Button1Click()
{
    if (m_grid) {
        for (int row = 0; row < m_list->count(); ++row) {
            const QListWidgetItem *item = m_list->item(row);
            m_grid->SetVisible(ColumnOf(item), item->checkState() == Qt::Checked);
        }
        // The visibility stays applied; the diver learns that it will not come back at the next start.
        if (!m_grid->StoreLayout())
            platform::Dialogs().ShowMessage(
                tr("The column layout could not be stored in %1.").arg(platform::IniFilePath()),
                platform::MessageIcon::Error, windowTitle());
    }
    // Closes in every case, also when the list is gone or its layout could not be stored.
    accept();
}
