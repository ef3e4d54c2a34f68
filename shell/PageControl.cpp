// The class library's page control and tab sheet (see the header).
#include "PageControl.h"

// The stacked widget's own list is the one list of pages: a sheet adds or removes itself there and
// keeps a guarded pointer back, which turns null when the control goes.
TPageControl::TPageControl(QWidget *parent) : QStackedWidget(parent) {}

TTabSheet *TPageControl::Pages(int index) const
{
    // widget() gives null for an index outside the pages, and the cast gives null for a page that
    // is not a TTabSheet.
    return qobject_cast<TTabSheet *>(widget(index));
}

void TPageControl::SetActivePageIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

TTabSheet *TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet *>(currentWidget());
}

TTabSheet::TTabSheet(QWidget *parent) : QWidget(parent) {}

void TTabSheet::SetPageControl(TPageControl *pageControl)
{
    if (pageControl == m_pageControl)
        return;
    if (m_pageControl != nullptr)
        m_pageControl->removeWidget(this);
    m_pageControl = pageControl;
    if (pageControl != nullptr)
        pageControl->addWidget(this);
}

int TTabSheet::PageIndex() const
{
    return m_pageControl != nullptr ? m_pageControl->indexOf(this) : -1;
}
