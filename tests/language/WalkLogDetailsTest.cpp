// The language walk of the user page and the log details page on a logbook with a dive (its cylinder,
// samples, a bookmark, gear and an attached file): every tab of both pages, open when the pseudo-language
// comes into force and built after it, shows every text marked and none cut, the popups too.
#include "../pages/LogDetailsFixture.h"
#include "PseudoLanguage.h"

#include "EditCylinder.h"
#include "FrabUser.h"
#include "TfraLogDetails.h"

#include "shell/ButtonPageControl.h"
#include "shell/SettingsUnits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr int kGear = 35;
constexpr int kPicture = 26;
constexpr int kGasNitrox = 1;
constexpr int kGasFree = 3;

class WalkLogDetails : public LogDetailsFixture
{
protected:
    WalkLogDetails()
    {
        m_data->GearFolderId = m_user.diveGear;
        m_dive = AddDive(QStringLiteral("Blue Hole"), 1, kGasNitrox);
        for (int t = 0; t <= 1800; t += 60)
            logbook::AddSample(*m_data, m_dive, t, t < 900 ? t / 30.0 : (1800 - t) / 30.0, 200000 - t * 50);
        logbook::AddBookmark(*m_data, m_dive, m_user.user, 6, QStringLiteral("Turtle"), 600);
        const int fins = logbook::AddItem(*m_data, kGear, QStringLiteral("Fins"), m_user.diveGear,
                                          m_user.user, {{QStringLiteral("ICONID"), 5}});
        logbook::AddItem(*m_data, kGear, QStringLiteral("Torch"), m_user.diveGear, m_user.user,
                         {{QStringLiteral("ICONID"), 5}});
        m_data->CopyGearAsNewDiveItem(fins, m_dive);
        logbook::AddItem(*m_data, kPicture, QStringLiteral("turtle.jpg"), m_dive, m_user.user,
                         {{QStringLiteral("NOTES"), m_dir.filePath(QStringLiteral("turtle.jpg"))}});
        logbook::InsertRow(*m_data, QStringLiteral("Cylinders"),
                           {{QStringLiteral("Owner"), m_user.user},
                            {QStringLiteral("Name"), QStringLiteral("Alu 80")},
                            {QStringLiteral("Capacity"), 80},
                            {QStringLiteral("Liters"), 0},
                            {QStringLiteral("Pressure"), 207000}},
                           QStringLiteral("Id"));
        m_data->RefreshDataSet1(m_data->CylinderSlot);
        ReadTree();
    }
    ~WalkLogDetails() override { pseudolang::SwitchBack(); }

    int AddDive(const QString &name, int number, int gasModel)
    {
        return logbook::AddDiveLog(*m_data, m_user, name, number, kStart + number, {},
                                   {{QStringLiteral("DISTANCE"), 1800},
                                    {QStringLiteral("ENDTIME"), kStart + number + 1800 / 86400.0},
                                    {QStringLiteral("I_CUSTOM27"), 0},
                                    {QStringLiteral("I_CUSTOM1"), gasModel},
                                    {QStringLiteral("D_CUSTOM9"), 30.0},
                                    {QStringLiteral("D_CUSTOM10"), 15.0},
                                    {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo6")},
                                    {QStringLiteral("I_CUSTOM8"), 32},
                                    {QStringLiteral("I_CUSTOM14"), 24}});
    }

    // The user page in a window of its own, on the logged-in user's row, as the main window shows it.
    std::unique_ptr<QWidget> UserWindow()
    {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("userWindow"));
        new QVBoxLayout(window.get());
        auto *page = new TfrabUser(window.get());
        window->layout()->addWidget(page);
        window->resize(900, 600);
        m_cylinderEditor.SetDataSource(m_data->GetDataSetSource(m_data->CylinderSlot));
        page->SetCylinderEditor(&m_cylinderEditor);
        EXPECT_TRUE(m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), m_user.user,
                                                false, false));
        page->SetDB(m_data.get());
        window->show();
        return window;
    }
    static TfrabUser *UserPage(QWidget *window) { return window->findChild<TfrabUser *>(); }

    // Every tab of the page shown as a click shows it, and the problems of each, named by the tab.
    static QStringList TabProblems(TButtonPageControl *tabs, QWidget *window)
    {
        QStringList problems;
        for (int i = 0; i < tabs->PageCount(); ++i) {
            tabs->PageButton(i)->click();
            QApplication::processEvents();
            for (const QString &problem : pseudolang::Problems(window))
                // The language frame on the user page is the shell's, walked by the shell's own test.
                if (!problem.contains(QStringLiteral("/fraChangeLang/")))
                    problems << tabs->Page(i)->objectName() + QStringLiteral(": ") + problem;
        }
        return problems;
    }
    // The popups of the user page's cylinder list and of the log details page's profile grid, cylinder
    // tabs and annotation list, each prepared as its opening prepares it.
    static QStringList PopupProblems(TfrabUser &user, TfraLogDetails &details)
    {
        QStringList problems = pseudolang::MenuProblems(user.mnuCylinders);
        details.dxdbGrid->setCurrentIndex(
            details.dxdbGrid->model()->index(0, TfraLogDetails::colAnnotations));
        details.popBookmarkPopup();
        problems << pseudolang::MenuProblems(details.popBookmark);
        {
            // "Delete" is offered on a tab after the first; showing it quietly adds no cylinder.
            const QSignalBlocker quiet(details.PageControl1);
            details.PageControl1->setCurrentIndex(1);
            details.popCylindersPopup(details.popCylinders);
            problems << pseudolang::MenuProblems(details.popCylinders);
            details.PageControl1->setCurrentIndex(0);
        }
        problems << pseudolang::MenuProblems(details.popAnnotations);
        return problems;
    }
    static std::string Lines(const QStringList &problems)
    {
        return problems.join(QLatin1Char('\n')).toStdString();
    }

    TfrmEditCylinder m_cylinderEditor;
    int m_dive = -1;
};

TEST_F(WalkLogDetails, BothPagesOpenWhenTheLanguageChangesShowEveryTextMarkedAndNoneCut)
{
    std::unique_ptr<QWidget> user = UserWindow();
    m_page->SetValues(m_dive, -1);
    // Every tab once in English, so that each holds what it loads when shown (samples, gear).
    for (int i = 0; i < m_page->PageControlDiveInfo->PageCount(); ++i)
        m_page->PageControlDiveInfo->PageButton(i)->click();
    QApplication::processEvents();
    ASSERT_GT(m_page->dxdbGrid->model()->rowCount(), 0);
    ASSERT_GT(m_page->dxGearListIN->topLevelItemCount(), 0);

    pseudolang::SwitchTo(QStringLiteral("QZ"));
    const QStringList userProblems = TabProblems(UserPage(user.get())->PageControl, user.get());
    EXPECT_TRUE(userProblems.isEmpty()) << Lines(userProblems);
    const QStringList detailsProblems = TabProblems(m_page->PageControlDiveInfo, m_page.get());
    EXPECT_TRUE(detailsProblems.isEmpty()) << Lines(detailsProblems);
    const QStringList popupProblems = PopupProblems(*UserPage(user.get()), *m_page);
    EXPECT_TRUE(popupProblems.isEmpty()) << Lines(popupProblems);
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();

    // The unit rows made again in the new language still choose the unit.
    TfrabUser *page = UserPage(user.get());
    page->altitudeSet->NimiClick(page->altitudeSet->Item(1));
    EXPECT_EQ(m_data->DepthUnit, 1);

    // The unit rows and the gear buttons were laid out in English and took the longer texts since.
    UserPage(user.get())->PageControl->PageButton(0)->click();
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabSheet1);
    QApplication::processEvents();
    EXPECT_TRUE(user->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_user_page_switched.png")));
    EXPECT_TRUE(
        m_page->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_log_details_gear_switched.png")));
}

TEST_F(WalkLogDetails, BothPagesBuiltAfterTheSwitchShowAFreeDiveInThePseudoLanguage)
{
    const int freeDive = AddDive(QStringLiteral("Apnoea"), 2, kGasFree);
    for (int t = 0; t <= 120; t += 10)
        logbook::AddSample(*m_data, freeDive, t, t < 60 ? t / 3.0 : (120 - t) / 3.0);
    ReadTree();
    pseudolang::SwitchTo(QStringLiteral("QZ"));

    std::unique_ptr<QWidget> user = UserWindow();
    const QStringList userProblems = TabProblems(UserPage(user.get())->PageControl, user.get());
    EXPECT_TRUE(userProblems.isEmpty()) << Lines(userProblems);

    TfraLogDetails details;
    details.resize(900, 420);
    details.SetDB(m_data.get());
    details.show();
    details.SetValues(freeDive, -1);
    QApplication::processEvents();
    ASSERT_TRUE(details.panFreeDive->isVisibleTo(&details));
    const QStringList detailsProblems = TabProblems(details.PageControlDiveInfo, &details);
    EXPECT_TRUE(detailsProblems.isEmpty()) << Lines(detailsProblems);

    details.PageControlDiveInfo->SetActivePage(details.TabDetails);
    UserPage(user.get())->PageControl->PageButton(0)->click();
    QApplication::processEvents();
    EXPECT_TRUE(details.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_log_details.png")));
    EXPECT_TRUE(user->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_user_page.png")));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

} // namespace
