// The client against the older instruments' emulators: the transfer library's fixture (private folder
// that is also the per-user data folder, the tests' own COM numbers, the run time's clock at a faster
// pace), the dialogs answered by a script, and an emulated instrument of any family at one port.
#pragma once

#include "OldImageBuilder.h"
#include "OldInstruments.h"
#include "TKVR.h"
#include "TransferFixture.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QTimer>

#include <memory>
#include <string>

namespace tkvrtest
{

using oldfamilies::Bytes;

// The library counts ports from 0: index 2 is COM3.
constexpr int PortIndex = 2;

// An instrument of family 0 to 4 at COM(PortIndex + 1) holding the memory that a transfer writes as
// `image`.
class EmulatedInstrument
{
public:
    EmulatedInstrument(int family, const Bytes &image);
    // The image the instrument's memory gives.
    Bytes image() const;
    oldfamilies::InstrumentLine &line();

private:
    std::unique_ptr<oldfamilies::EchoInstrument> m_echo;
    std::unique_ptr<oldfamilies::ImageInstrument> m_image;
    std::unique_ptr<oldfamilies::PacketInstrument> m_packet;
};

// The fault of an instrument that never answers.
oldfamilies::Faults Silent();

// A memory of the family with two dives and an accepted model.
Bytes ImageWithDives(int family);

class InstrumentFixture : public transfertest::TransferFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string DumpText() const; // the dump's bytes, empty when there is none
    bool DumpExists() const;
    void WriteOldDump() const;

    platform::ScriptedDialogs m_dialogs;
    TKVR m_kvr;

private:
    std::unique_ptr<platform::ScopedFolders> m_folders;
    std::unique_ptr<platform::ScopedDialogs> m_scopedDialogs;
};

// Presses Cancel in the translation's window as soon as it shows (the transfer window is left to its
// own driver).
class TranslateCanceller
{
public:
    TranslateCanceller();
    bool pressed() const { return m_pressed; }

private:
    QTimer m_timer;
    bool m_pressed = false;
};

} // namespace tkvrtest
