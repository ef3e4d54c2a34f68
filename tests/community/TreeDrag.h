// A drag from one tree frame onto a point of another tree list, delivered as Qt's drag events (enter, move,
// drop) on the receiving list's viewport, so that the receiving frame's own drag-over check decides; an
// offscreen test has no window system that could run a real drag. And the diver's choice in the menu that
// such a drop opens.
#pragma once

#include "TreeFrameBase.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

// True when the move was accepted and the drop delivered.
inline bool DragOnto(TTreeFrameBase &from, TTreeList &onto, const QPoint &at)
{
    std::unique_ptr<QMimeData> data(from.MakeDragData());
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto.viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto.viewport(), &drop);
    return true;
}

// A runner for a drop menu (the logbook's RunDropMenu) that notes the texts of the commands it offers into
// offered and chooses the one whose text is the command, if offered.
inline std::function<void(QMenu *, const QPoint &)> ChooseInDropMenu(QStringList &offered,
                                                                     const QString &command)
{
    return [&offered, command](QMenu *menu, const QPoint &) {
        for (QAction *action : menu->actions())
            if (action->isVisible())
                offered << action->text();
        for (QAction *action : menu->actions())
            if (action->isVisible() && action->text() == command)
                action->trigger();
    };
}
