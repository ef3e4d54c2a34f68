// A drag from one tree frame onto a point of another tree list, delivered as Qt's drag events (enter, move,
// drop) on the receiving list's viewport, so that the receiving frame's own drag-over check decides; an
// offscreen test has no window system that could run a real drag.
#pragma once

#include "TreeFrameBase.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>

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
