// The diver's day: every step starts the logbook program as its entry point does (in this process, on the
// test's application object) on one data folder that the steps share in their order, and drives it
// through its windows: dialogs found among the top-level widgets by their object names, a modal dialog
// answered by a driver that is set waiting before the command that opens it. Results are read afterwards
// through the data module, or with the independent tools on the files the program wrote.
#pragma once

// The emulators first: the newer family's has a member named emit, which Qt's keyword macro would eat.
#include "NemboPtyInstrument.h"
#include "TarnPtyInstrument.h"

#include "DeviceTestSupport.h"

#include <QApplication>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class TfrmMain;
class TNembo9Data;
class TTreeFrameBase;
class TTreeList;

namespace day
{

// The folder the day's steps share (the program's data folder, its INI file and logbook), and where the
// artifacts of a run land (screenshots, exported and printed files).
QString DataFolder();
QString ArtifactPath(const QString &name);

// The diver of the day and the second user the exports are imported into.
inline const QString kDiver = QStringLiteral("Mira Sandvik");
inline const QString kDiverPassword = QStringLiteral("Seahorse#42");
inline const QString kSecondUser = QStringLiteral("Jonas Berg");
inline const QString kSecondPassword = QStringLiteral("Octopus#7");
// The COM number the instruments of the day are plugged in at.
constexpr int kPort = 7;

// A visible window (a top-level widget) with the object name; null when none is shown.
QWidget *Shown(const QString &objectName);
// The visible window of that class, the active modal one first; null when none.
template <class T> T *ShownOf()
{
    for (QWidget *w : QList<QWidget *>{QApplication::activeModalWidget()} + QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t != nullptr && t->isVisible())
            return t;
    return nullptr;
}
// Waits (running the events) until the condition holds; false after the limit.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 30000);
// Runs the driver once a window with the object name is shown: polled on the event loop, so the driver runs
// inside the window's modal loop. The returned flag turns true when it ran.
std::shared_ptr<bool> WhenShown(const QString &objectName, std::function<void(QWidget *)> driver);
// The same for the first shown window of the class (message boxes, input dialogs).
template <class T> std::shared_ptr<bool> WhenShownOf(std::function<void(T *)> driver);
// Runs the command that opens a modal window and the driver inside that window's loop; false (with a
// failure) when the window never came.
bool Modal(const QString &objectName, const std::function<void()> &command,
           const std::function<void(QWidget *)> &driver);

// A child widget by object name; adds a failure naming it when missing.
template <class T> T *Child(QObject *parent, const QString &name)
{
    T *child = parent == nullptr ? nullptr : parent->findChild<T *>(name);
    if (child == nullptr)
        ADD_FAILURE() << "no " << name.toStdString() << " in "
                      << (parent ? parent->objectName().toStdString() : std::string("(none)"));
    return child;
}
// Clicks the button (any QAbstractButton) with the object name below the parent.
void Click(QObject *parent, const QString &name);
// Types the text as keystrokes into the widget; characters beyond ASCII come as key events carrying their
// text, as an input method delivers them.
void TypeText(QWidget *widget, const QString &text);
// Types the text into the line edit with the object name, as keystrokes.
void Type(QObject *parent, const QString &name, const QString &text);
// Triggers the main window's menu command with the object name.
void Trigger(QWidget *mainWindow, const QString &actionName);
// The text of every open message box, so a failure shows what the program said.
QStringList OpenMessageTexts();
// Saves a grab of every visible window into the artifacts (named after the prefix), for a failure's look.
void GrabWindows(const QString &prefix);

// The program's login dialog: the user chosen by name, the password typed, Login pressed.
void LogIn(QWidget *login, const QString &user, const QString &password);

// The environment every run of the program gets (in this process and as a child process): the data folder
// named through QZ_DATA_FOLDER as for a program started from a build folder, and the per-user folders
// (the key file, the common data folder) inside the day's folder.
QList<std::pair<QString, QString>> ProgramEnvironment();

// One run of the program: its start-up as QZ's entry point runs it, logged in by the login driver, then
// the work on the main window once it is up; the work ends by returning and the main window is closed as
// the diver closes it (File, Exit). Returns the program's exit status.
class Program
{
public:
    using Login = std::function<void(QWidget *login)>;
    using Work = std::function<void(TfrmMain &window)>;
    // after: a driver of a window the start opens by itself (WhenShown), which the work waits for.
    int Run(const Login &login, const Work &work, const std::shared_ptr<bool> &after = {});
    // Logged in as the diver.
    int Run(const Work &work);
};

// A step that hangs in a window nobody answers says which windows were open and what they said, and
// leaves their pictures, instead of waiting for the test's time-out.
class Watchdog
{
public:
    explicit Watchdog(int seconds);

private:
    QTimer m_timer;
};

// The data module on the day's logbook for reading results between the program's runs.
std::unique_ptr<TNembo9Data> OpenLogbook();
// The rows of a query (values by column, in order) through the data module.
QList<QVariantList> Rows(TNembo9Data &db, const QString &sql, const QVariantList &params = {});
QVariant Value(TNembo9Data &db, const QString &sql, const QVariantList &params = {});
// The ITEMID of the user with that name, -1 when none.
int UserId(TNembo9Data &db, const QString &name);

// The diver's newer-family instrument (model code 14, plain cable) at COM`kPort`, registered in the INI
// file's [Ports] section as a diver's adapter is.
struct NemboInstrument {
    NemboInstrument(std::uint8_t model, const std::vector<devtest::NemboDive> &dives, int port = kPort);
    NemboTest::NemboRingBuilder log;
    NemboTest::NemboEmulator emulator;
    NemboTest::NemboPtyInstrument instrument;
};
// The day's dives on the newer instrument: count dives of a holiday, a deep profile each with
// temperatures and tank pressures; first is the number of the first (later dives come later).
std::vector<devtest::NemboDive> DayDives(std::size_t count, std::size_t first = 0);
// Writes [Ports] COMn = the device path into the program's INI file.
void RegisterPort(int port, const std::string &devicePath);

// The text of the tree's nodes, depth first, indented by two spaces a level.
QStringList TreeTexts(QWidget *tree);
// The first node of the tree, at any depth, whose text matches (exactly, or by its start with
// Qt::MatchStartsWith); invalid when none.
QModelIndex FindNode(TTreeList &list, const QString &text, Qt::MatchFlag how = Qt::MatchExactly);
// The node clicked as the diver clicks it, its selection report settled; false (with a failure) when the
// node is missing or the click did not make it current.
bool ClickOn(TTreeFrameBase &frame, const QModelIndex &node);
// The keyboard focus moved into the control as by the diver's click, its window active.
void Focus(QWidget *control);
// Answers the next file dialog: the file type with that 1-based index chosen (0 leaves the dialog's own,
// kTypeOfPath picks the type whose filter names the path's extension), the path given, accepted.
constexpr int kTypeOfPath = -1;
std::shared_ptr<bool> AnswerFile(const QString &path, int filterIndex = 0);

} // namespace day

template <class T> std::shared_ptr<bool> day::WhenShownOf(std::function<void(T *)> driver)
{
    auto ran = std::make_shared<bool>(false);
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, driver, ran] {
        if (T *window = ShownOf<T>()) {
            poll->stop();
            poll->deleteLater();
            *ran = true;
            driver(window);
        }
    });
    poll->start();
    return ran;
}
