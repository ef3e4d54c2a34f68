// The main window's start-up and settings: the first show that logs a user in and loads the logbook, the
// first activation that restores the layout, and the close that writes it back to the INI file.
#include "Main.h"

#include "DataAwareEditors.h"
#include "FraLogs.h"
#include "GuardedCall.h"
#include "Login.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace
{

const QString kSettings = QStringLiteral("Settings");
const QString kFormSize = QStringLiteral("FormSize");

// The INI keys of the left column's folded states, top to bottom.
const char *const leftPanelKeys[3] = {"FormLogs", "FormDevice", "FormWeb"};

int ScreenWidth(const QWidget *window)
{
    const QScreen *screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

QRect AvailableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QRect TfrmMain::FitToArea(const QRect &wanted, const QRect &area)
{
    if (!area.isValid())
        return wanted;
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

int TfrmMain::FirstBottomHeight(int windowHeight)
{
    // A little more than half: the pages hold more rows of fields than the chart needs of height.
    return std::max(int(FoldedHeight), windowHeight * 11 / 20);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The class library ran OnShow before the form appeared; a window shown again after minimising is
    // not shown anew.
    if (event->spontaneous())
        return;
    FormShow();
    // The class library activated its main form right after showing it; a desktop without a window
    // manager never activates a window, so the first activation also follows the first show.
    if (FirstActivation)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

bool TfrmMain::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
    // Closing the main form ends the program, whatever other windows are open.
    if (frmMain == this)
        QCoreApplication::quit();
}

void TfrmMain::FormShow()
{
    GuardedCall("TfrmMain::FormShow -> ", [this] {
        if (ReLoginActive)
            return;
        // 1.
        fraLogs1->RefreshHold = true;
        // 2.
        if (frmLogin != nullptr)
            frmLogin->SetDB(DataModule.get());
        // 3.
        TIniFile ini(platform::IniFilePath());
        const bool remember = ini.ReadBool(kSettings, QStringLiteral("Remember"), false);
        const int userToRemember = ini.ReadInteger(kSettings, QStringLiteral("UserToRemember"), 0);
        for (int i = 0; i < 3; ++i)
            if (LeftPanels[i].minimised != nullptr)
                *LeftPanels[i].minimised =
                    ini.ReadInteger(kSettings, QString::fromLatin1(leftPanelKeys[i]), 0) != 0 ? 1 : 0;
        ResizeLeftFrames(this);
        ReadChartSwitches(ini);
        // 4.
        if (!remember) {
            if (frmLogin == nullptr) {
                m_closing = true;
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                return;
            }
            frmLogin->GetUserList(userToRemember);
            if (frmLogin->exec() != TfrmLogin::mrOk) {
                // The window closes once its show is over; the program then ends.
                m_closing = true;
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                return;
            }
        }
        // 5.
        LogIn(remember, userToRemember);
        // 6.
        SetDBs();
        // 7.
        fraLogs1->RefreshLogsList();
        fraLogs1->RefreshHold = false;
        // 8. The node stored last becomes the current item and is selected, which shows its page.
        const int activeNode = ini.ReadInteger(kSettings, QStringLiteral("ActiveNode"), -1);
        if (activeNode == -1) {
            fraLogs1->SelectUserNode();
        } else if (DataModule->TreeSlot != -1) {
            DataModule->LocateDataSetRecord(DataModule->TreeSlot, QStringLiteral("ITEMID"), activeNode, false,
                                            false);
            fraLogs1->SelectFocusedNode();
        }
    });
}

void TfrmMain::LogIn(bool remember, int userToRemember)
{
    if (remember) {
        if (DataModule->CreateItems(userToRemember) == -1)
            platform::ShowMessage(FixString(885));
        if (DataModule->CurrentUserId != userToRemember) {
            // The remembered user is gone (or none was stored): remember the user the module chose.
            TIniFile(platform::IniFilePath())
                .WriteInteger(kSettings, QStringLiteral("UserToRemember"), DataModule->CurrentUserId);
            if (DataModule->CreateItems(DataModule->CurrentUserId) == -1)
                platform::ShowMessage(FixString(885));
        }
    } else if (DataModule->CreateItems(frmLogin->SelectedUserId) == -1) {
        platform::ShowMessage(FixString(885));
    }
}

void TfrmMain::FormActivate()
{
    GuardedCall("TfrmMain::FormActivate -> ", [this] {
        if (!FirstActivation || m_closing)
            return;
        FirstActivation = false;
        TIniFile ini(platform::IniFilePath());
        // 1.
        const int width = ini.ReadInteger(kFormSize, QStringLiteral("Width"), 750);
        const int height = ini.ReadInteger(kFormSize, QStringLiteral("Height"), 550);
        const int top = ini.ReadInteger(kFormSize, QStringLiteral("Top"), 10);
        const int left = ini.ReadInteger(kFormSize, QStringLiteral("Left"), 10);
        const int state = ini.ReadInteger(kFormSize, QStringLiteral("State"), 2);
        // The restored geometry is the one the window returns to from a maximised or minimised state. It
        // is the client area's, as the close writes it: the window frame is the desktop's to draw, and its
        // size is not known reliably before the window manager has framed the window.
        // The first start (no stored size) never opens larger than the screen's free area, where a high
        // scale makes the default size and the design minimum too large, and stands on it; a stored
        // place and size are the diver's and stay as they were.
        const QRect free = AvailableArea(this);
        if (free.isValid())
            setMinimumSize(minimumSize().boundedTo(free.size()));
        const bool firstStart = !ini.ValueExists(kFormSize, QStringLiteral("Width")) &&
                                !ini.ValueExists(kFormSize, QStringLiteral("Height"));
        const QRect stored(left, top, width, height);
        const QRect fitted =
            firstStart ? FitToArea(QRect(stored.topLeft(), stored.size().expandedTo(minimumSize())), free)
                       : stored;
        setWindowState(Qt::WindowNoState);
        setGeometry(fitted);
        if (state == 1)
            setWindowState(Qt::WindowMinimized);
        else if (state == 2)
            setWindowState(Qt::WindowMaximized);
        // 2.
        // The column's default (and any older stored width) may be narrower than its panels need.
        SetPanelLeftWidth(
            std::max(LeftColumnMinimum(), ini.ReadInteger(kFormSize, QStringLiteral("PanelLeftWidth"), 150)));
        // At the first start the bottom page takes a share of the free area's height, so that the page
        // and the chart above it both have room at any screen size and scale; later starts keep the
        // height the diver left.
        const int defaultBottom = firstStart ? FirstBottomHeight(fitted.height()) : 150;
        SetPanelBottomHeight(std::max(
            FoldedHeight, ini.ReadInteger(kFormSize, QStringLiteral("PanelBottomHeight"), defaultBottom)));
        // 3. The wizard runs modally from here, after the login and the logbook load of the first show.
        if (ini.ReadBool(QStringLiteral("DownloadWizard"), QStringLiteral("ShowWizardOnStartup"), true))
            DownloadWizard1Click(this);
    });
}

void TfrmMain::FormClose()
{
    GuardedCall("TfrmMain::FormClose -> ", [this] {
        // 1. Every page writes its pending edit while the data sets are open: the editor that has the
        // focus (a menu took it without the editor being left) runs what leaving it runs, then the edited
        // row of the tree's data set, on which the item pages stand, is posted.
        if (auto *editor = dynamic_cast<TDBEditorBinding *>(focusWidget()))
            editor->LeaveEditor();
        if (DataModule)
            DataModule->PostItems();
        // 2.
        TIniFile ini(platform::IniFilePath());
        const Qt::WindowStates state = windowState();
        if (!(state & Qt::WindowMaximized)) {
            // The client area's place and size, the measure the first activation restores.
            const QRect client = (state & Qt::WindowMinimized) ? normalGeometry() : geometry();
            if (client.width() < ScreenWidth(this))
                ini.WriteInteger(kFormSize, QStringLiteral("Width"), client.width());
            ini.WriteInteger(kFormSize, QStringLiteral("Height"), client.height());
            if (client.top() > 0)
                ini.WriteInteger(kFormSize, QStringLiteral("Top"), client.top());
            if (client.left() > 0)
                ini.WriteInteger(kFormSize, QStringLiteral("Left"), client.left());
        }
        const int stateValue = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
        ini.WriteInteger(kFormSize, QStringLiteral("State"), stateValue);
        ini.WriteInteger(kFormSize, QStringLiteral("PanelLeftWidth"), PanelLeftWidth());
        ini.WriteInteger(kFormSize, QStringLiteral("PanelBottomHeight"), PanelBottomHeight());
        // 3.
        fraLogs1->SaveActiveNode();
        // 4. The device combo and the chart's switches are written with their panels.
        for (int i = 0; i < 3; ++i)
            if (LeftPanels[i].minimised != nullptr)
                ini.WriteInteger(kSettings, QString::fromLatin1(leftPanelKeys[i]), *LeftPanels[i].minimised);
        WriteChartSwitches(ini);
    });
}
