// Qt's standard dialogs behind the dialog interface (see the header).
#include "WidgetDialogs.h"

#include "Application.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

using platform::DialogAnswer;
using platform::DialogButtons;
using platform::MessageIcon;

namespace
{

// A message without caption carries the application's title, as the class library's boxes did.
QString CaptionOr(const QString &caption)
{
    return caption.isEmpty() ? Application.Title : caption;
}

// The window the box belongs to: the active one, so that it stays in front of a modal dialog.
QWidget *BoxOwner()
{
    return QApplication::activeWindow();
}

// A box asked for no icon gets the standard one of its kind (a message informs, a question asks), as the
// desktop's own boxes always show one.
QMessageBox::Icon BoxIcon(MessageIcon icon, QMessageBox::Icon ofTheKind)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return ofTheKind;
}

// Room for the window icon and the window manager's three buttons beside the title in the title bar.
constexpr int titleBarAllowance = 120;

// A box is laid out for its text and buttons, and Qt leaves only a little room beside a long caption, so
// the window manager would cut it to a few characters: the box is widened to the caption in a title
// bar's bold font, with room for the title bar's icon and buttons (within the screen).
void FitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + titleBarAllowance;
    if (const QScreen *screen = box.screen(); screen != nullptr)
        wanted = std::min(wanted, screen->availableGeometry().width());
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

} // namespace

void TWidgetDialogs::ShowMessage(const QString &text, MessageIcon icon, const QString &caption)
{
    QMessageBox box(BoxIcon(icon, QMessageBox::Information), CaptionOr(caption), text, QMessageBox::Ok,
                    BoxOwner());
    FitTitle(box);
    box.exec();
}

DialogAnswer TWidgetDialogs::AskQuestion(const QString &text, DialogButtons buttons, MessageIcon icon,
                                         const QString &caption)
{
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
    case DialogButtons::Ok:
        shown = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case DialogButtons::OkCancel:
        shown = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case DialogButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case DialogButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(BoxIcon(icon, QMessageBox::Question), CaptionOr(caption), text, shown, BoxOwner());
    box.setEscapeButton(escape);
    FitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return DialogAnswer::Ok;
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::No:
        return DialogAnswer::No;
    default:
        // Closing the box by the window manager answers as Escape does.
        return escape == QMessageBox::No   ? DialogAnswer::No
               : escape == QMessageBox::Ok ? DialogAnswer::Ok
                                           : DialogAnswer::Cancel;
    }
}

std::optional<QString> TWidgetDialogs::InputText(const QString &caption, const QString &prompt,
                                                 const QString &defaultText, bool hidden)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(BoxOwner(), CaptionOr(caption), prompt,
                              hidden ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> TWidgetDialogs::OpenFileName(const platform::FileOpenRequest &request)
{
    // Patterns in any letter case, as the file names of an older system's disks come in either.
    QFileDialog dialog(BoxOwner(), request.title, request.initialFolder,
                       QtFilter(AnyCaseFilter(request.filter)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QString suffix = request.defaultExtension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<platform::FileSaveAnswer> TWidgetDialogs::SaveFileName(const platform::FileSaveRequest &request)
{
    const QStringList filters = QtFilter(AnyCaseFilter(request.filter)).split(QStringLiteral(";;"));
    QFileDialog dialog(BoxOwner(), request.title, request.initialFolder, filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setDefaultSuffix(request.defaultExtension);
    const int index =
        std::clamp(request.filterIndex, 1, static_cast<int>(std::max<qsizetype>(filters.size(), 1)));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters[index - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    platform::FileSaveAnswer answer;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = index;
    return answer;
}

QString TWidgetDialogs::AnyCaseFilter(const QString &classLibraryFilter)
{
    const QStringList parts = classLibraryFilter.split(QLatin1Char('|'));
    QStringList anyCase;
    for (int i = 0; i < parts.size(); ++i)
        anyCase << (i % 2 == 1 ? AnyCasePatterns(parts[i]) : parts[i]);
    return anyCase.join(QLatin1Char('|'));
}

QString TWidgetDialogs::AnyCasePatterns(const QString &patterns)
{
    QString result;
    for (const QChar c : patterns) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

QString TWidgetDialogs::QtFilter(const QString &classLibraryFilter)
{
    const QStringList parts = classLibraryFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Qt reads the patterns from the last brackets of an entry, separated by blanks.
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters << (description.endsWith(bracketed) ? description
                                                    : description + QLatin1Char(' ') + bracketed);
    }
    return filters.join(QStringLiteral(";;"));
}

TWidgetDialogs::TWidgetDialogs() = default;
TWidgetDialogs::~TWidgetDialogs() = default;

void TWidgetDialogs::BeginWait(const QString &reason)
{
    // The look of the program's wait window (silver, Verdana), without its Cancel: what is awaited is
    // another program's, and the wait ends when that program lets go.
    m_wait = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowStaysOnTopHint);
    m_wait->setObjectName(QStringLiteral("DatabaseWait"));
    m_wait->setWindowTitle(CaptionOr(QString()));
    QPalette colours = m_wait->palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    m_wait->setPalette(colours);
    m_wait->setAutoFillBackground(true);
    auto *label = new QLabel(reason, m_wait.get());
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setFont(QFont(QStringLiteral("Verdana"), 10));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QGridLayout(m_wait.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(label);
    // As wide as the reason's longest word needs (a file path has no place to break), within the screen.
    int widest = 396 - 32;
    const QFontMetrics metrics(label->font());
    for (const QString &word : reason.split(QLatin1Char(' ')))
        widest = std::max(widest, metrics.horizontalAdvance(word) + 8);
    if (const QScreen *screen = QApplication::primaryScreen())
        widest = std::min(widest, screen->availableGeometry().width() - 64);
    label->setMinimumWidth(widest);
    m_wait->adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen())
        m_wait->move(screen->availableGeometry().center() - m_wait->rect().center());
    m_wait->show();
    m_wait->raise();
    // Painted now: no user input runs inside the wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TWidgetDialogs::EndWait()
{
    m_wait.reset();
}
