// A page control whose tabs are a row of buttons above the pages, as the class library's page control in
// its button style: one page shows at a time, the button of the shown page stays pressed, and a click on
// another button shows its page and tells the owner. The pages are plain widgets the owner fills.
//
//   auto *pages = new TButtonPageControl(frame);
//   QWidget *details = pages->AddPage("Simulation details", "TabSheet2");
//   pages->OnChange = [this](QObject *) { PageChanged(); };
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QStackedWidget;

class TButtonPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TButtonPageControl(QWidget *parent = nullptr);

    // A new last page with its button; the page's object name is objectName. The first page shows.
    QWidget *AddPage(const QString &caption, const QString &objectName = QString());
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget *Page(int index) const;               // null outside 0 to PageCount() - 1
    QAbstractButton *PageButton(int index) const; // likewise
    int PageIndex(const QWidget *page) const;     // -1 for a widget that is no page
    void SetPageCaption(int index, const QString &caption);

    int ActivePageIndex() const; // -1 without pages
    QWidget *ActivePage() const { return Page(ActivePageIndex()); }
    // Shows the page without telling the owner; an index or widget that is no page changes nothing.
    void SetActivePageIndex(int index);
    void SetActivePage(QWidget *page) { SetActivePageIndex(PageIndex(page)); }

    // After the user chose another page (sender: the control).
    std::function<void(QObject *sender)> OnChange;

private:
    void ButtonClicked(int index);

    QHBoxLayout *m_buttonRow;
    QButtonGroup *m_buttons;
    QStackedWidget *m_stack;
    QList<QWidget *> m_pages;
};
