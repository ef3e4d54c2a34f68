// The print choice dialog: its caption and groups, Preview as the default button with the focus, and
// the three choices it answers after Print, Preview and Cancel.
#include "exchange/PrintReports.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace
{
// Drives the dialog from exchange::CreatePrintSelection in two ways. One test shows it without a
// modal loop over a visible main window, reads its starting state and closes it with Return; the
// other runs exec() once per Answer row, while a queued callback clicks the radio buttons and the
// closing button. Both read the answer from the dialog's own fields after it has closed. A row
// holds the clicks and the expected answer together, so a new case needs only a new row.
struct Answer {
    const char *what;
    int method, dives;  // the radio choices clicked
    const char *button; // the button that closes the dialog
    int result, output; // modal result and output choice
};
void PrintTo(const Answer &a, std::ostream *out)
{
    *out << a.what;
}

class PrintSelectionTest : public ::testing::TestWithParam<Answer>
{
};
} // namespace

TEST(PrintSelection, PreviewIsTheDefaultButtonWithTheFocusAndTheChoicesStartAtZero)
{
    // The dialog is expected to centre itself on this window, so it has a fixed place and size and
    // is shown before the dialog is made: its client area is centred near (500, 400).
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 600);
    mainWindow.show();
    auto dialog = exchange::CreatePrintSelection(&mainWindow);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Selection"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog->rgPrintMethod->title(), QStringLiteral("Select printing method"));
    EXPECT_EQ(dialog->rgDivesToPrint->title(), QStringLiteral("Dives to print"));
    EXPECT_EQ(dialog->PrintMethod, 0);
    EXPECT_EQ(dialog->DivesToPrint, 0);
    EXPECT_EQ(TfrmPrintSelection::ItemIndex(dialog->rgPrintMethod), 0);
    EXPECT_EQ(TfrmPrintSelection::ItemIndex(dialog->rgDivesToPrint), 0);
    // show() returns at once, unlike exec(); the show and focus events must then be processed
    // before focusWidget() can name the button.
    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->btnPreview->isDefault());
    EXPECT_FALSE(dialog->btnPrint->isDefault());
    EXPECT_FALSE(dialog->btnCancel->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), dialog->btnPreview);
    // Two pixels of tolerance absorb the rounding when odd sizes are halved.
    EXPECT_NEAR(dialog->frameGeometry().center().x(), mainWindow.frameGeometry().center().x(), 2);
    EXPECT_NEAR(dialog->frameGeometry().center().y(), mainWindow.frameGeometry().center().y(), 2);
    TfrmPrintSelection::SetItemIndex(dialog->rgPrintMethod, 1);
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/print_selection.png")));
    // Return presses the default button: a preview.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), TfrmPrintSelection::mrOk);
    EXPECT_EQ(dialog->Output, 1);
}

TEST_P(PrintSelectionTest, AnswersTheChoicesAfterTheButtonThatClosedIt)
{
    const Answer &a = GetParam();
    auto dialog = exchange::CreatePrintSelection(nullptr);
    int result = -1;
    // exec() blocks until the dialog closes, so the clicks are queued beforehand and run once its
    // event loop starts. The captured references stay valid because exec() returns before this
    // function does.
    QTimer::singleShot(0, dialog.get(), [&] {
        // The index follows the order of the child buttons, so the buttons must have been created
        // in the order of the choice numbers.
        static_cast<QRadioButton *>(dialog->rgPrintMethod->findChildren<QRadioButton *>()[a.method])->click();
        static_cast<QRadioButton *>(dialog->rgDivesToPrint->findChildren<QRadioButton *>()[a.dives])->click();
        dialog->findChild<QPushButton *>(QLatin1String(a.button))->click();
    });
    result = dialog->exec();
    EXPECT_EQ(result, a.result);
    EXPECT_EQ(dialog->PrintMethod, a.method);
    EXPECT_EQ(dialog->DivesToPrint, a.dives);
    // After Cancel only the radio choices are compared; the output value in that row is not looked
    // at.
    if (a.result == TfrmPrintSelection::mrOk) {
        EXPECT_EQ(dialog->Output, a.output);
    }
}

// The third row clicks the second method, the first dive choice and btnPreview, and expects result
// 1, PrintMethod 1, DivesToPrint 0 and Output 1. Test names may hold only letters, digits and
// underscores, so they come from the row index, not from the label.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PrintSelectionTest,
    ::testing::Values(Answer{"Print, per-dive report, selected dives", 0, 0, "btnPrint", 1, 0},
                      Answer{"Print, dive index, all dives", 1, 1, "btnPrint", 1, 0},
                      Answer{"Preview, dive index, selected dives", 1, 0, "btnPreview", 1, 1},
                      Answer{"Preview, per-dive report, all dives", 0, 1, "btnPreview", 1, 1},
                      Answer{"Cancel", 1, 1, "btnCancel", 2, 0}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });
