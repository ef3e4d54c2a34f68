// Placement of the shell's forms (see the header).
#include "FormPlacement.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

// Centres windows on a screen or an owner and works out widths for translated captions. Both
// centring functions only choose the area and leave the arithmetic to this helper. It measures the
// window with its frame, because move() places the frame's corner: a 400 by 300 window in a 1920
// by 1040 area at the origin goes to (759, 369).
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

int ButtonWidthFor(const QAbstractButton *button, int designWidth)
{
    // The mnemonic's marker is not drawn; a doubled one is drawn once.
    QString shown = button->text();
    // Doubled marks are parked as \x01 while the single ones are removed: "Save && &Close" is
    // measured as "Save & Close".
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    constexpr int padding = 12;
    return std::max(designWidth, button->fontMetrics().horizontalAdvance(shown) + padding);
}

void CentreOnOwner(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden owner gives no useful place, so the window then goes to the screen's centre.
    if (owner != nullptr && owner->isVisible())
        centreIn(window, owner->frameGeometry());
    else
        CentreOnScreen(window);
}

void WidenSectionsToCaptions(QHeaderView *header)
{
    if (header->model() == nullptr)
        return;
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section) &&
            !header->model()->headerData(section, header->orientation(), Qt::DisplayRole).toString().isEmpty())
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
}
