// Fixture of the download wizard's tests.
#include "WizardFixture.h"

#include "ItemTypeImages.h"
#include "datastore/helpers/FixString.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace
{
// Sets up the logbook, icons and ports the wizard tests start from and drives the wizard's form
// for them. The constructor creates the user Anna and her default items, Register writes a link's
// device path into the INI file, and NewWizard hands the logbook and the icons to a fresh wizard.
// WizardFor registers the port before it builds the wizard, and Choose then picks entries from the
// filled lists.
class CaptionWatcher : public QObject
{
public:
    // The window becomes the parent and deletes the watcher with itself. The list is held by
    // reference, so it has to outlive the window.
    CaptionWatcher(QWidget *window, QStringList &captions) : QObject(window), m_captions(captions)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            m_captions << static_cast<QWidget *>(watched)->windowTitle();
        return false;
    }

private:
    QStringList &m_captions;
};
} // namespace

// m_folders takes its path from m_folder, which works because the header declares m_folder first.
WizardTest::WizardTest()
    : m_folders(platform::ProgramFolders::InFolder(m_folder.path(), QStringLiteral("QZ")))
{
    m_receiver.Install();
    m_icons = MakeItemTypeImages();
    m_data = std::make_unique<TNembo9Data>();
    m_user = m_data->CreateNewUser(QStringLiteral("Anna"), QString());
    EXPECT_EQ(m_data->CreateItems(m_user), 0);
}

WizardTest::~WizardTest()
{
    // Functors still queued for windows of this test run (and find nothing) before the next test.
    QCoreApplication::processEvents();
    // The index is shared by the whole process, so dives left in it would show up in the next
    // test.
    TfrmDownloadWizard::ClearLogIndex();
}

void WizardTest::Register(ptylink::PtyLink &link, const std::string &friendlyName)
{
    link.setFriendlyName(friendlyName);
    Ini().WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(link.portNumber()),
                      QString::fromStdString(link.devicePath()));
}

std::unique_ptr<TfrmDownloadWizard> WizardTest::NewWizard()
{
    auto wizard = std::make_unique<TfrmDownloadWizard>();
    wizard->SetDB(m_data.get());
    wizard->SetImages(&m_icons);
    return wizard;
}

bool WizardTest::Choose(TfrmDownloadWizard &wizard, const QString &model, int port)
{
    const int modelIndex = wizard.cmbDCModel->findText(model);
    int portIndex = -1;
    for (int i = 0; i < wizard.cmbComPort->count(); ++i) {
        if (TfrmDownloadWizard::PortNumberOf(wizard.cmbComPort->itemText(i)) == port)
            portIndex = i;
    }
    // Both entries are looked up before either list is touched, so a false return leaves the
    // wizard's choice unchanged.
    if (modelIndex < 0 || portIndex < 0)
        return false;
    wizard.cmbDCModel->setCurrentIndex(modelIndex);
    wizard.cmbComPort->setCurrentIndex(portIndex);
    return true;
}

void WizardTest::WatchCaptions(TfrmDownloadWizard &wizard)
{
    m_captions.clear();
    new CaptionWatcher(&wizard, m_captions);
}

QString WizardTest::ShotPath(const QString &name)
{
    return QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(name);
}

TarnInstrument::TarnInstrument(std::uint8_t model, std::size_t dives, int port)
    : emulator(model), instrument(emulator, port)
{
    std::vector<TarnTest::Bytes> profiles;
    for (const TarnTest::TarnDive &dive : devtest::tarnDives(dives))
        profiles.push_back(TarnTest::tarnProfileBytes(dive));
    emulator.setProfiles(profiles);
    emulator.poke(37, {7, 0x12, 0x34, 0x56, 0x78});
    emulator.setPersonalText("Bo Diver");
}
