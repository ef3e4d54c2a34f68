// The hourglass for the length of a step, restored on every way out of it (also by an exception).
#pragma once

#include <QApplication>
#include <QCursor>

class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
