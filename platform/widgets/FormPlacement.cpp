// Placement of the shell's forms (see the header).
#include "FormPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace
{

void centreIn(QWidget *window, const QRect &area)
{
    const QSize size = window->frameGeometry().size();
    window->move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
}

} // namespace

void CentreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        centreIn(window, screen->availableGeometry());
}

void CentreOnOwner(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible())
        centreIn(window, owner->frameGeometry());
    else
        CentreOnScreen(window);
}
