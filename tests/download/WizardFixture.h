// Fixture of the download wizard's tests: a program folder of its own (INI file, logbook, help files),
// the platform's dialogs scripted, a functor receiver on the Qt event loop, a port list that holds only
// the test's pseudo-terminals, the channels' waits shortened, and a logbook user with the default tree.
// Instruments are the newer and older family's emulators on pseudo-terminals, registered in the INI
// file's [Ports] section as a diver's adapters are.
#pragma once

// The emulators first: the newer family's has a member named emit, which Qt's keyword macro would eat.
#include "NemboPtyInstrument.h"
#include "TarnPtyInstrument.h"

#include "DeviceTestSupport.h"
#include "FraTree.h"
#include "FunctorReceiver.h"
#include "ImageList.h"
#include "TfrmDownloadWizard.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class WizardTest : public testing::Test
{
public:
    // The folder where the screenshots go.
    static QString ShotPath(const QString &name);

protected:
    WizardTest();
    ~WizardTest() override;

    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    // [Ports] COMn = the link's device path, with a friendly name of the test's.
    void Register(ptylink::PtyLink &link, const std::string &friendlyName = "USB Serial Port");
    // A wizard on the fixture's logbook.
    std::unique_ptr<TfrmDownloadWizard> NewWizard();
    // A wizard on the fixture's logbook with the instrument's port registered and chosen, and the model.
    template <class Instrument>
    std::unique_ptr<TfrmDownloadWizard> WizardFor(Instrument &instrument,
                                                  const QString &model = QStringLiteral("Varvik Nembo9"))
    {
        Register(instrument.instrument.link());
        auto wizard = NewWizard();
        EXPECT_TRUE(Choose(*wizard, model, instrument.instrument.link().portNumber()));
        return wizard;
    }
    // Chooses the model entry with this text and the port entry of this COM number; false when either
    // is not listed.
    static bool Choose(TfrmDownloadWizard &wizard, const QString &model, int port);
    // The captions the wizard's title took since the call of WatchCaptions.
    void WatchCaptions(TfrmDownloadWizard &wizard);
    QTemporaryDir m_folder;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_answering{m_dialogs};
    TFunctorReceiver m_receiver;
    devtest::TimeScale m_fast{devtest::kFast};
    devtest::IsolatedPorts m_ports;
    std::unique_ptr<TNembo9Data> m_data;
    TImageList m_icons; // the logbook tree's item icons, as the main window hands them on
    int m_user = -1;
    QStringList m_captions;
};

// Newer-family instrument with a log of dives, behind a pseudo-terminal at a COM number.
struct NemboInstrument {
    NemboInstrument(std::uint8_t model, const std::vector<devtest::NemboDive> &dives, int port)
        : log(devtest::nemboLog(model, dives)), emulator(model, log.image()), instrument(emulator, port)
    {
    }
    NemboTest::NemboRingBuilder log;
    NemboTest::NemboEmulator emulator;
    NemboTest::NemboPtyInstrument instrument;
};

// Older-family instrument with its profiles.
struct TarnInstrument {
    TarnInstrument(std::uint8_t model, std::size_t dives, int port);
    TarnTest::TarnEmulator emulator;
    TarnTest::TarnPtyInstrument instrument;
};
