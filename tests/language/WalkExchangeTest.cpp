// The exchange dialogs and a printed report in the pseudo-language, on a logbook with two dives: the print
// choice, every page of the export dialog and of the import wizard (both actions) opened in English and
// switched with them open, the wizard made after the switch (its screenshot lands beside the test program),
// and the dive index's captions read back from its PDF.
#include "../exchange/ExchangeTestSupport.h"

#include "PdfText.h"
#include "PseudoLanguage.h"
#include "exchange/PrintReports.h"
#include "exchange/TfrmExport.h"
#include "exchange/TfrmImport.h"
#include "exchange/TfrmPrintSelection.h"
#include "platform/ReportOutput.h"

#include <QDir>
#include <QImage>
#include <QStackedWidget>

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace
{
class WalkExchangeTest : public ExchangeTest
{
protected:
    WalkExchangeTest()
    {
        FillUser();
        m_dives = {StoreNitroxDive(), StoreAirDive()};
    }
    ~WalkExchangeTest() override { pseudolang::SwitchBack(); }

    std::unique_ptr<TfrmExport> ExportDialog()
    {
        QStringList ids, types, titles;
        for (int id : m_dives) {
            ids << QString::number(id);
            types << QStringLiteral("33");
            titles << QStringLiteral("Dive %1").arg(id);
        }
        return exchange::CreateExportDialog(nullptr, m_data.get(), ids, types, titles, QStringList());
    }
    std::unique_ptr<TfrmImport> ImportWizard()
    {
        return exchange::CreateImportDialog(nullptr, m_data.get(), -1, m_data->AllDivesFolderId, 43);
    }
    // The problems of every page of a stacked dialog, the page named in each line.
    static QStringList PageProblems(QWidget *dialog, QStackedWidget *pages)
    {
        QStringList problems;
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            for (const QString &problem : pseudolang::Problems(dialog))
                problems << QStringLiteral("page %1: %2").arg(page).arg(problem);
        }
        pages->setCurrentIndex(0);
        return problems;
    }
    static QStringList WizardProblems(TfrmImport &wizard)
    {
        QStringList problems;
        for (int action : {0, 1}) {
            wizard.SetAction(action);
            for (const QString &problem : PageProblems(&wizard, wizard.pagImportWizard))
                problems << QStringLiteral("action %1, %2").arg(action).arg(problem);
        }
        return problems;
    }

    std::vector<int> m_dives;
};
} // namespace

TEST_F(WalkExchangeTest, OpenDialogsTakeTheLanguageWhenItChanges)
{
    TfrmPrintSelection selection;
    const std::unique_ptr<TfrmExport> exporter = ExportDialog();
    const std::unique_ptr<TfrmImport> wizard = ImportWizard();
    for (QWidget *dialog : {static_cast<QWidget *>(&selection), static_cast<QWidget *>(exporter.get()),
                            static_cast<QWidget *>(wizard.get())})
        dialog->show();

    pseudolang::SwitchTo(QStringLiteral("QZ"));

    EXPECT_THAT(pseudolang::Problems(&selection), IsEmpty());
    EXPECT_THAT(PageProblems(exporter.get(), exporter->pagExportWizard), IsEmpty());
    EXPECT_THAT(WizardProblems(*wizard), IsEmpty());
    // The save dialog's descriptions follow too; its patterns do not.
    EXPECT_EQ(TfrmExport::SaveFilter().count(QStringLiteral("«")), 4)
        << TfrmExport::SaveFilter().toStdString();
    EXPECT_TRUE(TfrmExport::SaveFilter().contains(QStringLiteral("|*.VKB|")));
}

TEST_F(WalkExchangeTest, DialogsMadeAfterTheSwitchShowTheLanguage)
{
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    TfrmPrintSelection selection;
    selection.show();
    EXPECT_THAT(pseudolang::Problems(&selection), IsEmpty());
    const std::unique_ptr<TfrmImport> wizard = ImportWizard();
    wizard->show();
    wizard->pagImportWizard->setCurrentWidget(wizard->Import2);
    EXPECT_THAT(WizardProblems(*wizard), IsEmpty());
    wizard->pagImportWizard->setCurrentWidget(wizard->Import2);
    EXPECT_TRUE(wizard->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_import_wizard.png")));
}

TEST_F(WalkExchangeTest, TheDiveIndexPrintsItsCaptionsInTheLanguage)
{
    QTemporaryDir folder;
    platform::PdfReportOutput pdf(folder.path());
    platform::ScopedService<platform::ReportOutput> scoped(pdf);
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    QStringList ids;
    for (int id : m_dives)
        ids << QString::number(id);
    ASSERT_EQ(exchange::CreateDiveListReport()->PrintReport(false, ids, m_data.get()), 0);
    const QString text = pdftext::LayoutText(pdf.LastPath());
    for (const char *caption :
         {"«DiveNbr»", "«Max Depth»", "«Dive Computer»", "«Number of Dives:»", "«Current:»"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption << "\n" << text.toStdString();
}
