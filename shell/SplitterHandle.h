// The bar between two panels of the main window that the user drags to size the panel beside it; it
// reports the distance dragged and the window applies it to the panel's stored size.
#pragma once

#include <QWidget>

#include <functional>

class TSplitterHandle : public QWidget
{
    Q_OBJECT
public:
    TSplitterHandle(QWidget *parent, Qt::Orientation orientation);

    // Called while dragging with the distance from the press, along the bar's direction of movement.
    std::function<void(int distance)> OnDragged;
    // Called when the press begins a drag.
    std::function<void()> OnDragStart;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation;
    bool m_dragging = false;
    int m_pressedAt = 0;
};
