// The class library's page control and tab sheet, as the components of this folder need them: a control
// that shows one of its pages at a time, with its tabs hidden, an active page index and a page count, and
// the sheet that joins it. Components that look for a page control by class name find "TPageControl".
#pragma once

#include <QPointer>
#include <QStackedWidget>

class TTabSheet;

class TPageControl : public QStackedWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    int PageCount() const { return count(); }
    // The page at the index, in the order the pages joined; null outside 0 to PageCount() - 1.
    TTabSheet *Pages(int index) const;
    // -1 while the control has no page.
    int ActivePageIndex() const { return currentIndex(); }
    // An index outside the pages changes nothing.
    void SetActivePageIndex(int index);
    TTabSheet *ActivePage() const;
};

class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    // Joins no page control until SetPageControl.
    explicit TTabSheet(QWidget *parent = nullptr);

    TPageControl *PageControl() const { return m_pageControl; }
    // Leaves the sheet's page control, if any, and joins the given one as its last page (none: joins
    // nothing); the page control becomes the sheet's parent. A sheet that leaves stays, hidden, in the
    // keeping of its former control, which frees it.
    void SetPageControl(TPageControl *pageControl);
    // The sheet's place among its page control's pages; -1 without a page control.
    int PageIndex() const;
    // The page controls of this build show no tabs; the flag is kept for the components that set it.
    bool TabVisible = true;

private:
    QPointer<TPageControl> m_pageControl;
};
