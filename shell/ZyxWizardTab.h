// The program's own wizard page: a tab sheet for the page control of the form that owns it, with the
// standard wizard layout (picture on the left, title, framed area, description box), that drives the
// form's Back and Next buttons so that they step through the pages.
//
//     auto *page = new TZyxWizardTab(wizardForm); // finds the form's page control (and its buttons)
//     page->SetPageControl(wizardForm->pcWizard);  // joins it, as a form file would place it
//     page->SetTitle(tr("Connect the instrument"));
//
// A form whose class derives directly from a class named "TfrmZyloWizard" gives the page its page control
// and buttons by name ("pcWizard", "btnBack", "btnNext"); on any other form the page finds the last page
// control of the form and is given its buttons through SetNextButton and SetBackButton.
#pragma once

#include "PageControl.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;

class TZyxWizardTab : public TTabSheet
{
    Q_OBJECT
public:
    // The owner keeps the page (it is the page's parent until a page control takes it).
    explicit TZyxWizardTab(QWidget *owner);
    ~TZyxWizardTab() override;

    QAbstractButton *NextButton() const { return m_nextButton; }
    QAbstractButton *BackButton() const { return m_backButton; }
    // Keep the button and make this page's click handler its only one, as a form's click event holds
    // one handler.
    void SetNextButton(QAbstractButton *button);
    void SetBackButton(QAbstractButton *button);
    QPixmap GetWizardPicture() const;
    void SetWizardPicture(const QPixmap &picture); // copies the picture
    // The texts of the title and description labels; a getter that fails gives the empty text.
    QString GetDescription() const;
    void SetDescription(const QString &text);
    QString GetTitle() const;
    void SetTitle(const QString &text);
    // The active page of the page control when the page was made (-1 without pages or page control).
    int PageId = 0;

    // The buttons' click handlers: a step to the next or previous page, unless the active page is the
    // last or the first.
    void NextButtonClick(QObject *sender);
    void BackButtonClick(QObject *sender);
    // Enables the buttons for the page that a step forward (or back) reaches; with a button missing,
    // disables the other. Then runs the pending events once.
    void CheckButtons(bool goingBack);
    // Activate the next, the previous or the given page when it exists; the buttons stay as they are.
    void MoveNext();
    void MoveBack();
    void MoveToPage(int index);

    // The page control found on the owner at construction, whose pages the buttons step through.
    TPageControl *WizardPageControl() const { return m_wizardPages; }
    QWidget *Owner() const { return m_owner; }

    // --- child controls, freed by the destructor in this order
    QLabel *TitleLabel = nullptr;
    QFrame *Bevel = nullptr;
    QLabel *Image = nullptr;
    QLabel *DescriptionLabel = nullptr; // inside DescriptionBox
    QGroupBox *DescriptionBox = nullptr;

    static constexpr int LabelWidth = 270;

    // The design's title and description in the language in force, where the owner has not set its own
    // (the owner sets its texts again from its own retranslateUi).
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_designTitle;
    QString m_designDescription;

    void FindOwnersControls();
    void CreateChildControls();
    int ActiveIndex() const;
    int PageCount() const;

    QPointer<QWidget> m_owner;
    QPointer<TPageControl> m_wizardPages;
    QPointer<QAbstractButton> m_nextButton;
    QPointer<QAbstractButton> m_backButton;
};
