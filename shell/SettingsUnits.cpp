// The settings row (see the header).
#include "SettingsUnits.h"

#include "GuardedCall.h"

#include <QLabel>
#include <QMouseEvent>

namespace
{
bool IsSlot(int index)
{
    return index >= 0 && index < TfraKelvSettingsUnits::MaxItems;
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
    setAutoFillBackground(true);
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
    GuardedCall("TfraKelvSettingsUnits::SetCaptionWidth -> ", [&] { setFixedWidth(width); });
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
        label->adjustSize();
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_items[index] = label;
        ShowChosen(index, false);
        label->show();
        setFixedWidth(width() + ItemSpacing);
        return 0;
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
