// Small pieces that the download wizard, the dive-computer panel and the device settings page share: the
// Bluetooth test of a port's friendly name, the program's shared progress window, and the tree cell
// delegate through which an owner recolours its dive titles before the tree's own delegate paints them.
#pragma once

#include "GuardedCall.h"
#include "TreeData.h"

#include <QStyledItemDelegate>

#include <functional>

// A Bluetooth port has "BLUETOOTH" in its friendly name, in any letter case; the download code never
// offers nor tries one.
inline bool IsBluetoothPort(const QString &friendlyName)
{
    return friendlyName.toUpper().contains(QStringLiteral("BLUETOOTH"));
}

class QComboBox;
class TIniFile;
// Fills a port list with the ports present after the INI file's [Ports] section was applied, Bluetooth
// ports left out, as "COMn <friendly name>" (with the device path in brackets where the name does not
// show it and withDevicePath is set), and selects the entry of the INI file's last good port (none when
// it is not present). Returns nothing; the list's signals are the caller's to block.
void FillPortList(QComboBox *list, const TIniFile &ini, bool withDevicePath);

class TfrmProgress;
// The program's resident progress window; a form used without the program's start-up makes it.
TfrmProgress &SharedProgress();
// Hides the resident progress window when there is one.
void HideSharedProgress();

// The record of a tree cell that an owner's dive-title drawing applies to: a cell of the title column
// ("TITLE") of a node of type 33 that is not selected; null for every other cell.
TTreeData *UnselectedDiveTitleRecord(const QModelIndex &index, const QStyleOptionViewItem &option);

// Runs the owner's drawing on a copy of the cell's options (an exception in it is shown with the prefix),
// then hands the cell to the tree's own delegate for everything else.
class TCellDrawDelegate : public QStyledItemDelegate
{
public:
    using Draw = std::function<void(const QModelIndex &, QStyleOptionViewItem &)>;
    TCellDrawDelegate(const char *prefix, Draw draw, QAbstractItemDelegate *inner, QObject *parent)
        : QStyledItemDelegate(parent), m_prefix(prefix), m_draw(std::move(draw)), m_inner(inner)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem drawn(option);
        GuardedCall(m_prefix, [&] { m_draw(index, drawn); });
        m_inner->paint(painter, drawn, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        return m_inner->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        m_inner->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_inner->setModelData(editor, model, index);
    }

private:
    const char *m_prefix;
    Draw m_draw;
    QAbstractItemDelegate *m_inner;
};
