// The simulator's start-up (see the header).
#include "simulator/app/SimulatorStart.h"

#include "Application.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/UserDialogs.h"
#include "simulator/TSimulation.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/CylinderDialogs.h"
#include "simulator/widgets/DialogParts.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfrmInfo.h"

#include <QApplication>

#include <memory>
#include <stdexcept>

namespace sondrel
{
namespace
{

void Report(const TSimulatorStartHooks &hooks, const char *step)
{
    if (hooks.step)
        hooks.step(QString::fromLatin1(step));
}

QString CurrentMessage()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        // Not one of the class library's exceptions: shown with an empty message.
        return QString();
    }
}

} // namespace

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || text.trimmed() != text || text.isEmpty())
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

int RunSimulator(const QStringList &arguments, const TSimulatorStartHooks &hooks)
{
    std::unique_ptr<TfrmSimulator> window;
    int status = 0;
    try {
        // 1, 2.
        SetApplicationTag(1);
        const QString commandLine = arguments.join(QLatin1Char(' '));
        if (!commandLine.isEmpty())
            SetApplicationTag(StrToInt(commandLine));
        Report(hooks, "tag");
        // 3.
        Application.Title = ApplicationTitle();
        QApplication::setApplicationDisplayName(Application.Title);
        Report(hooks, "title");
        // The simulator's own English, then the language of its locale value, before the first form.
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        LoadStartLanguage();
        Report(hooks, "language");
        window = std::make_unique<TfrmSimulator>();
        frmSimulator = window.get();
        Report(hooks, "frmSimulator");
        frmOptions();
        Report(hooks, "frmOptions");
        ProgramWide<TfrmInfo>();
        Report(hooks, "frmInfo");
        frmSetCylinder();
        Report(hooks, "frmSetCylinder");
        frmEditCylinder();
        Report(hooks, "frmEditCylinder");
        frmDescent();
        Report(hooks, "frmDescent");
        // The grid report is made per print by the print command.
        frmSelectDive();
        Report(hooks, "frmSelectDive");
        // The main window is the program's one shown window: its close ends the message loop.
        QApplication::setQuitOnLastWindowClosed(true);
        window->show();
        if (hooks.loop)
            hooks.loop();
        else
            QApplication::exec();
        Report(hooks, "loop ended");
    } catch (...) {
        platform::Dialogs().ShowMessage(CurrentMessage(), platform::MessageIcon::Error, Application.Title);
        status = SimulatorStartFailed;
    }
    window.reset();
    return status;
}

} // namespace sondrel
