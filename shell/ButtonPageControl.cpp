// The page control with button-style tabs (see the header).
#include "ButtonPageControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Keeps a row of checkable buttons and a stack of pages in step. AddPage gives a page's list
// position, its button id and its stack position the same index, and the lookups rely on that. A
// click goes through ButtonClicked, which switches the page and then calls OnChange; a direct call
// of SetActivePageIndex switches without it.
TButtonPageControl::TButtonPageControl(QWidget *parent)
    : QWidget(parent), m_buttonRow(new QHBoxLayout), m_buttons(new QButtonGroup(this)),
      m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_buttonRow->setContentsMargins(2, 2, 2, 0);
    m_buttonRow->setSpacing(2);
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    layout->addWidget(m_stack, 1);
    m_buttons->setExclusive(true);
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) { ButtonClicked(id); });
}

QWidget *TButtonPageControl::AddPage(const QString &caption, const QString &objectName)
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(objectName);
    // Taken before the append, so the first page gets 0 and each further one the next number.
    const int index = static_cast<int>(m_pages.size());
    m_pages.append(page);
    m_stack->addWidget(page);
    auto *button = new QPushButton(caption, this);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    m_buttons->addButton(button, index);
    m_buttonRow->insertWidget(index, button); // before the stretch
    if (index == 0)
        SetActivePageIndex(0);
    return page;
}

QWidget *TButtonPageControl::Page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

QAbstractButton *TButtonPageControl::PageButton(int index) const
{
    return Page(index) != nullptr ? m_buttons->button(index) : nullptr;
}

int TButtonPageControl::PageIndex(const QWidget *page) const
{
    // The cast serves only the comparison with the list's entries; the page is not changed.
    return page == nullptr ? -1 : static_cast<int>(m_pages.indexOf(const_cast<QWidget *>(page)));
}

void TButtonPageControl::SetPageCaption(int index, const QString &caption)
{
    if (QAbstractButton *button = PageButton(index))
        button->setText(caption);
}

int TButtonPageControl::ActivePageIndex() const
{
    return m_pages.isEmpty() ? -1 : m_stack->currentIndex();
}

void TButtonPageControl::SetActivePageIndex(int index)
{
    if (Page(index) == nullptr)
        return;
    m_stack->setCurrentIndex(index);
    // Checking a button from code does not emit a click, so OnChange stays silent here.
    m_buttons->button(index)->setChecked(true);
}

void TButtonPageControl::ButtonClicked(int index)
{
    // A click on the button already pressed still emits a signal, but the page has not changed and
    // the owner is not told.
    if (index == ActivePageIndex())
        return;
    SetActivePageIndex(index);
    if (OnChange)
        OnChange(this);
}
