// The settings row (see the header).
#include "SettingsUnits.h"

#include "GuardedCall.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace
{
bool IsSlot(int index)
{
    return index >= 0 && index < TfraKelvSettingsUnits::MaxItems;
}

// The row's geometry is fixed (35 pixels an item, the caption's width), laid out for a small screen font.
// Where the screen font is wider, the words get a narrower cut of it (where the system has one) and, if
// that is not enough, a smaller size, so that neighbouring words never run into each other; the size is
// measured in bold, so a word keeps its size when it is chosen.
QFont FittingFont(QFont font, const QString &text, int room)
{
    font.setStretch(QFont::Condensed);
    font.setBold(true);
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontMetrics(font).height() - 2);
    while (font.pixelSize() > 7 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void FitText(QLabel *label, int room)
{
    const bool bold = label->font().bold();
    QFont font = FittingFont(label->font(), label->text(), room);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TfraKelvSettingsUnits::TfraKelvSettingsUnits(QWidget *owner) : QFrame(owner), Nimi(new QLabel(this))
{
    setObjectName(QStringLiteral("fraKelvSettingsUnits"));
    setFrameShape(QFrame::NoFrame);
    if (owner != nullptr) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, owner->palette().color(owner->backgroundRole()));
        setPalette(colours);
    }
    // Not filled: the owner's own painting shows through, which is the owner's colour also where the
    // owner's style draws a panel (a group box).
    setAutoFillBackground(false);
    setFixedSize(115, 16);
    Nimi->setObjectName(QStringLiteral("Nimi"));
    QFont bold = Nimi->font();
    bold.setBold(true);
    Nimi->setFont(bold);
    Nimi->setAttribute(Qt::WA_TranslucentBackground);
    Nimi->move(3, 1);
}

TfraKelvSettingsUnits::~TfraKelvSettingsUnits()
{
    for (QLabel *&label : m_items) {
        delete label;
        label = nullptr;
    }
}

void TfraKelvSettingsUnits::SetCaptionWidth(int width)
{
    GuardedCall("TfraKelvSettingsUnits::SetCaptionWidth -> ", [&] {
        // The caption's room is what the row has before its first item.
        if (std::none_of(m_items.begin(), m_items.end(), [](QLabel *l) { return l != nullptr; })) {
            FitText(Nimi, width - Nimi->x() - 4);
            Nimi->adjustSize();
        }
        setFixedWidth(width);
    });
}

int TfraKelvSettingsUnits::AddItem(const QString &text, int index)
{
    if (!IsSlot(index))
        return -1;
    return GuardedCall("TfraKelvSettingsUnits::AddItem -> ", -1, [&] {
        // A second item at the same index takes the place of the first in the row's choice.
        if (m_items[index] != nullptr) {
            if (SelectedIndex == index)
                SelectedIndex = -1;
            delete m_items[index];
            m_items[index] = nullptr;
        }
        auto *label = new QLabel(QLatin1Char(' ') + text + QLatin1Char(' '), this);
        label->setObjectName(QStringLiteral("Item%1").arg(index));
        label->move(width(), 1);
        FitItem(label);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_items[index] = label;
        ShowChosen(index, false);
        label->show();
        setFixedWidth(width() + ItemSpacing);
        return 0;
    });
}

void TfraKelvSettingsUnits::FitItem(QLabel *label)
{
    // Every word of the row in one size: the size that fits the widest.
    int size = FittingFont(label->font(), label->text(), ItemSpacing).pixelSize();
    for (QLabel *other : m_items)
        if (other != nullptr && other != label)
            size = std::min(size, other->font().pixelSize() > 0 ? other->font().pixelSize() : size);
    for (QLabel *other : m_items)
        if (other != nullptr && other != label) {
            QFont f = other->font();
            f.setPixelSize(size);
            other->setFont(f);
            other->adjustSize();
        }
    QFont f = FittingFont(label->font(), label->text(), ItemSpacing);
    f.setPixelSize(size);
    f.setBold(false);
    label->setFont(f);
    label->adjustSize();
}

void TfraKelvSettingsUnits::SetItemText(int index, const QString &text)
{
    QLabel *label = Item(index);
    if (label == nullptr)
        return;
    GuardedCall("TfraKelvSettingsUnits::SetItemText -> ", [&] {
        label->setText(QLatin1Char(' ') + text + QLatin1Char(' '));
        FitItem(label);
        ShowChosen(index, index == SelectedIndex);
    });
}

QLabel *TfraKelvSettingsUnits::Item(int index) const
{
    return IsSlot(index) ? m_items[index] : nullptr;
}

void TfraKelvSettingsUnits::SelectItem(int index)
{
    GuardedCall("TfraKelvSettingsUnits::SelectItem -> ", [&] {
        if (Item(index) == nullptr)
            return;
        Choose(index);
    });
}

void TfraKelvSettingsUnits::ClearSelection()
{
    if (Item(SelectedIndex) != nullptr)
        ShowChosen(SelectedIndex, false);
    SelectedIndex = -1;
}

void TfraKelvSettingsUnits::NimiClick(QLabel *label)
{
    GuardedCall("TfraKelvSettingsUnits::NimiClick -> ", [&] {
        for (int i = 0; i < MaxItems; ++i)
            if (m_items[i] != nullptr && m_items[i] == label) {
                Choose(i);
                return;
            }
    });
}

void TfraKelvSettingsUnits::Choose(int index)
{
    const int previous = SelectedIndex;
    SelectedIndex = index;
    if (index == previous)
        return;
    ShowChosen(index, true);
    if (OnChange)
        OnChange(this);
    // The owner may have added or replaced items meanwhile; only an item that is still there is drawn.
    if (previous != -1 && previous != SelectedIndex && Item(previous) != nullptr)
        ShowChosen(previous, false);
}

void TfraKelvSettingsUnits::ShowChosen(int index, bool chosen)
{
    QLabel *label = m_items[index];
    QFont font = label->font();
    font.setBold(chosen);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, chosen ? Qt::blue : Qt::black);
    label->setPalette(colours);
    label->adjustSize();
}

void TfraKelvSettingsUnits::showEvent(QShowEvent *event)
{
    Nimi->adjustSize(); // the owner may have set the caption after the width
    QFrame::showEvent(event);
}

bool TfraKelvSettingsUnits::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (label != nullptr && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->pos())) {
            NimiClick(label);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
