// The wizard when the road from the instrument fails part way, against the emulators: every dive keeps
// the instrument it came from, a failed read is said and counted, a Cancel during a slow read is seen at
// once, and what the instrument leaves open or empty never becomes data.
#include "WizardFixture.h"

#include "LogbookFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <limits>

namespace
{

constexpr std::uint8_t DeviceVersionCommand = 0x0F;

class WizardFailures : public WizardTest
{
protected:
    // Pages 1 and 2 against the instrument at COM5, every dive chosen.
    std::unique_ptr<TfrmDownloadWizard> ToPageTwo(NemboInstrument &instrument)
    {
        auto wizard = WizardFor(instrument);
        wizard->OnNextClick();
        EXPECT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
        wizard->cbSelectAllLogs->click();
        return wizard;
    }
    // From page 3 to page 6 with no folder and no place chosen.
    static void StoreFromPageThree(TfrmDownloadWizard &wizard)
    {
        ASSERT_EQ(wizard.CurrentPage(), 3);
        wizard.OnNextClick();
        wizard.OnNextClick();
        wizard.btnStart->click();
        ASSERT_EQ(wizard.CurrentPage(), 6);
    }
    int Dives(const QString &condition)
    {
        return logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                  QStringLiteral("TYPE = 33 AND ") + condition);
    }
    // The transactions one profile read costs, counted on a twin of the instrument at COM6.
    static unsigned TransactionsOfOneProfile(const std::vector<devtest::NemboDive> &dives)
    {
        NemboInstrument twin(14, dives, 6);
        Varvik::DiveComputer computer(6, "Nembo9");
        EXPECT_GT(computer.readDiveHeaders(), 0);
        const std::size_t before = twin.emulator.counters().transactions;
        EXPECT_NE(computer.getProfile(0), nullptr);
        return static_cast<unsigned>(twin.emulator.counters().transactions - before);
    }
};

TEST_F(WizardFailures, AnIdentityThatCanNoLongerBeReadLeavesEveryDiveTheInstrumentOfItsList)
{
    NemboInstrument nembo(14, devtest::nemboDives(3, 3), 5);
    auto wizard = ToPageTwo(nembo);
    nembo.emulator.refuse(DeviceVersionCommand); // from now on the instrument does not say who it is
    wizard->OnNextClick();
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 3u);
    StoreFromPageThree(*wizard);
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/3 Dive logs downloaded."));
    EXPECT_EQ(Dives(QStringLiteral("T_CUSTOM5 = '1020304'")), 3);
    EXPECT_EQ(Dives(QStringLiteral("T_CUSTOM5 <> '1020304'")), 0);
}

TEST_F(WizardFailures, AHangUpAmongTheChosenDivesStoresWhatWasReadSaysWhatWasNotAndTheNextDownloadTheRest)
{
    // Dives long enough that their profiles are not in the blocks the walk of the list has read.
    const std::vector<devtest::NemboDive> dives = devtest::nemboDives(4, 400);
    const unsigned perProfile = TransactionsOfOneProfile(dives);
    ASSERT_GT(perProfile, 1u);
    int read = 0;
    {
        NemboInstrument nembo(14, dives, 5);
        auto wizard = ToPageTwo(nembo);
        // The first chosen dive comes whole; the line drops in the middle of the second.
        nembo.emulator.setFault(NemboTest::Fault::HangUp, std::numeric_limits<unsigned>::max(),
                                perProfile + perProfile / 2);
        wizard->OnNextClick();
        read = static_cast<int>(wizard->FDownloadedLogs.size());
        ASSERT_GE(read, 1);
        ASSERT_LE(read, 3);
        EXPECT_EQ(m_dialogs.Messages().back(),
                  QStringLiteral("%1 of 4 dives could not be read and were not stored").arg(4 - read));
        StoreFromPageThree(*wizard);
        EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(),
                  QStringLiteral("%1/4 Dive logs downloaded.").arg(read));
        EXPECT_EQ(wizard->lblDiveLogsNotRead->text(),
                  QStringLiteral("- %1 Dive logs could not be read.").arg(4 - read));
        EXPECT_FALSE(wizard->lblDiveLogsNotRead->isHidden());
        wizard->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page6_not_read.png"))));
        EXPECT_EQ(Dives(QStringLiteral("T_CUSTOM5 = '1020304'")), read);
        EXPECT_EQ(Dives(QStringLiteral("T_CUSTOM5 <> '1020304'")), 0);
    }
    // The same instrument on a clean line: only the missing dives are stored.
    NemboInstrument nembo(14, dives, 5);
    auto wizard = ToPageTwo(nembo);
    wizard->OnNextClick();
    StoreFromPageThree(*wizard);
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(),
              QStringLiteral("%1/4 Dive logs downloaded.").arg(4 - read));
    EXPECT_EQ(wizard->lblDiveLogsAlreadyExists->text(),
              QStringLiteral("- %1 Dive logs already exists.").arg(read));
    EXPECT_TRUE(wizard->lblDiveLogsNotRead->isHidden());
    EXPECT_EQ(Dives(QStringLiteral("T_CUSTOM5 = '1020304'")), 4);
    wizard->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_page6_again.png"))));
}

TEST_F(WizardFailures, ACancelDuringASlowReadIsShownAtOnceAndEndsTheWizardAfterTheDiveInHand)
{
    NemboInstrument nembo(14, devtest::nemboDives(4, 400), 5);
    auto wizard = ToPageTwo(nembo);
    nembo.instrument.setReplyDelay(std::chrono::milliseconds(40));
    wizard->setResult(-1);
    QString captionAtThePress, progressText;
    bool barStopped = false;
    bool buttonsOff = false;
    std::size_t readAtThePress = 0;
    QTimer::singleShot(150, wizard.get(), [&] {
        readAtThePress = wizard->FDownloadedLogs.size();
        wizard->btnCancel->click();
        captionAtThePress = wizard->windowTitle();
        progressText =
            wizard->lblCancelling->isVisibleTo(wizard.get()) ? wizard->lblCancelling->text() : QString();
        barStopped = !wizard->Progress->isVisibleTo(wizard.get());
        buttonsOff =
            !wizard->btnCancel->isEnabled() && !wizard->btnBack->isEnabled() && !wizard->btnNext->isEnabled();
        EXPECT_EQ(wizard->result(), -1); // the dive in hand is still being read
        wizard->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShotPath(QStringLiteral("wizard_cancelling.png"))));
    });
    wizard->OnNextClick();
    EXPECT_EQ(captionAtThePress,
              QStringLiteral("Download wizard 2/6  - Cancelling after the dive being read..."));
    EXPECT_EQ(progressText, TfrmDownloadWizard::CancellingText());
    EXPECT_TRUE(barStopped);
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_LE(wizard->FDownloadedLogs.size(), readAtThePress + 1);
    EXPECT_LT(wizard->FDownloadedLogs.size(), 4u);
    EXPECT_EQ(Dives(QStringLiteral("1 = 1")), 0);
}

TEST_F(WizardFailures, ASampleWithoutADepthKeepsTheDepthBeforeItAndIsCountedInTheLog)
{
    std::vector<devtest::NemboDive> dives = devtest::nemboDives(1, 0);
    dives[0].samples = {{500, 800, 20}, {0xFFFF, 790, 20}, {0xFFFF, 780, 20}, {700, 770, 19}};
    devtest::ErrorLogCapture log;
    NemboInstrument nembo(14, dives, 5);
    auto wizard = ToPageTwo(nembo);
    wizard->OnNextClick();
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 1u);
    const std::vector<Nembo9Sample> &samples = wizard->FDownloadedLogs[0]->Samples;
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_GT(samples[0].depth, 0);
    EXPECT_EQ(samples[1].depth, samples[0].depth);
    EXPECT_EQ(samples[2].depth, samples[0].depth);
    EXPECT_GT(samples[3].depth, samples[0].depth);
    EXPECT_NE(log.lines().find("2 samples without a depth took the depth of the sample before"),
              std::string::npos)
        << log.lines();
}

// The bytes after a reply's command are the instrument's own: one that fills them with anything is
// downloaded as one that echoes the request there.
TEST_F(WizardTest, AnOlderInstrumentWithRandomValuesInItsRepliesOpenBytesIsDownloaded)
{
    TarnInstrument tarn(11, 3, 6);
    tarn.emulator.setRandomOpenBytes(true);
    auto wizard = WizardFor(tarn, QStringLiteral("Tessane"));
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
    wizard->cbSelectAllLogs->click();
    wizard->OnNextClick();
    ASSERT_EQ(wizard->FDownloadedLogs.size(), 3u);
    wizard->OnNextClick();
    wizard->OnNextClick();
    wizard->btnStart->click();
    EXPECT_EQ(wizard->lblDiveLogsDownloaded->text(), QStringLiteral("3/3 Dive logs downloaded."));
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"),
                                 QStringLiteral("TYPE = 33 AND T_CUSTOM1 = 'Tessane'")),
              3);
}

// A model chosen that is not the one on the line: the search over every family finds the instrument,
// and the wizard hands on the model that answered.
TEST_F(WizardTest, TheModelHandedOnIsTheOneThatAnsweredNotTheOneChosen)
{
    NemboInstrument nembo(15, devtest::nemboDives(1, 3), 5);
    auto wizard = WizardFor(nembo, QStringLiteral("Tessane"));
    wizard->OnNextClick();
    ASSERT_EQ(wizard->CurrentPage(), 2) << m_dialogs.Messages().join('|').toStdString();
    EXPECT_EQ(wizard->FModelName, QStringLiteral("Nembo6"));
}

} // namespace
