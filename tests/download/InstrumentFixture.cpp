// The emulated instruments and the fixture of the client's instrument tests.
#include "InstrumentFixture.h"

#include "LegacyFiles.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QWidget>

namespace tkvrtest
{

// Sets just one of the three pointers: family 0 the echo instrument, 2 the image instrument, any
// other value the packet one. image() and line() rely on this: they test the first two and
// otherwise use m_packet unchecked.
EmulatedInstrument::EmulatedInstrument(int family, const Bytes &image)
{
    const int com = PortIndex + 1;
    if (family == 0) {
        m_echo = std::make_unique<oldfamilies::EchoInstrument>(com);
        m_echo->setMemory(image);
    } else if (family == 2) {
        m_image = std::make_unique<oldfamilies::ImageInstrument>(com);
        // The image must hold at least one byte, as end() - 1 on an empty one is undefined.
        m_image->setMemory(Bytes(image.begin(), image.end() - 1)); // the instrument adds its sum
    } else {
        m_packet = std::make_unique<oldfamilies::PacketInstrument>(com, family);
        m_packet->loadImage(image);
    }
}

Bytes EmulatedInstrument::image() const
{
    if (m_echo)
        return m_echo->memory();
    if (m_image)
        return m_image->reply();
    return m_packet->expectedImage();
}

oldfamilies::InstrumentLine &EmulatedInstrument::line()
{
    if (m_echo)
        return m_echo->line();
    if (m_image)
        return m_image->line();
    return m_packet->line();
}

oldfamilies::Faults Silent()
{
    oldfamilies::Faults faults;
    faults.silent = true;
    return faults;
}

Bytes ImageWithDives(int family)
{
    oldimages::Device device;
    device.serial = {9, 8, 7, 6};
    device.personal = "Ann Diver";
    std::vector<oldimages::Dive> dives(2);
    dives[0].number = 4;
    dives[0].samples = {{12, {}}, {40, {}}, {55, {}}, {20, {}}};
    dives[1].number = 5;
    dives[1].minute = 40;
    dives[1].samples = {{8, {}}, {30, {}}, {6, {}}};
    return oldimages::buildFamilyImage(family, device, dives);
}

void InstrumentFixture::SetUp()
{
    // The base goes first because folder() is its own and the program's folders are placed in it.
    // TearDown undoes the steps in reverse.
    TransferFixture::SetUp();
    m_folders = std::make_unique<platform::ScopedFolders>(
        platform::ProgramFolders::InFolder(QString::fromStdString(folder().string()), QStringLiteral("QZ")));
    m_scopedDialogs = std::make_unique<platform::ScopedDialogs>(m_dialogs);
}

void InstrumentFixture::TearDown()
{
    m_scopedDialogs.reset();
    m_folders.reset();
    TransferFixture::TearDown();
}

std::string InstrumentFixture::DumpText() const
{
    // An empty result can also mean an empty file; DumpExists tells the two apart.
    QFile file(download::DeviceDumpPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool InstrumentFixture::DumpExists() const
{
    return QFile::exists(download::DeviceDumpPath());
}

void InstrumentFixture::WriteOldDump() const
{
    QFile file(download::DeviceDumpPath());
    // A failed ASSERT leaves only this method, so the calling test runs on without the dump.
    // WriteOnly drops what the file held before.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("10,111111,Old Diver,0,0,0,3,0\r\n");
}

TranslateCanceller::TranslateCanceller()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The timer also fires inside a modal window's own event loop, which is how a window that
        // blocks the caller gets its click.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (m_pressed || !window->isVisible() || window->objectName() == "TRANSFERWINDOW")
                continue;
            if (auto *cancel = window->findChild<QPushButton *>("cancelButton")) {
                // Set before the click, so a tick that comes while the click is still being
                // handled presses nothing more.
                m_pressed = true;
                cancel->click();
            }
        }
    });
    m_timer.start(1);
}

} // namespace tkvrtest
