// Puts the pseudo-language in force from the build's pseudo files and walks a window for texts outside it.
#include "PseudoLanguage.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace pseudolang
{
namespace
{

// Loads a language of marked texts into the running program, then reports the texts in a window
// that lack the mark or do not fit. Switching loads the catalogue, reinitializes the forms and
// pumps the event queue, so that a later check sees the new texts. A check builds one Walk, feeds
// it the window and its visible descendants, and takes back the lines it gathered. SwitchTo must
// come before a check, since plain English texts would be reported as untranslated; the language
// then stays in force until SwitchBack.
const QChar Marker(0x00AB);

// Works on a copy: the product names go where they stand as whole words, and a letter in the
// remainder decides. "QZ 3" leaves " 3" and does not count, "QZ log" leaves " log" and does. Empty
// texts and bare numbers therefore need no marker.
bool Counts(QString text)
{
    static const QRegularExpression productNames(QStringLiteral("\\b(QZ|Sondrel)\\b"));
    text.remove(productNames);
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// One marker anywhere is enough, so a caption put together from a translated part and data passes.
bool Unmarked(const QString &text)
{
    return Counts(text) && !text.contains(Marker);
}

// The text as drawn: without the mnemonic ampersands.
QString Shown(QString text)
{
    // The doubled ampersand is parked as a control character while the single ones are removed:
    // "&Save && Close" becomes "&Save \x01 Close", then "Save \x01 Close", then "Save & Close".
    // Removing first would lose the ampersand that is really drawn.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Climbs from the object to top and puts each name in front, which gives paths like
// "MainForm/Panel/QLabel", where the unnamed label is told by its class. For an object that is not
// below top, the climb ends at its outermost parent.
QString PathOf(const QObject *object, const QObject *top)
{
    QStringList parts;
    for (const QObject *o = object; o != nullptr; o = o->parent()) {
        QString part = o->objectName();
        // A submenu without a name is told by its title.
        if (const auto *menu = qobject_cast<const QMenu *>(o); part.isEmpty() && menu != nullptr)
            part = menu->title();
        parts.prepend(part.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : part);
        if (o == top)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

class Walk
{
public:
    // Whether widths can be judged is settled once, here: a window hidden at this moment gets text
    // checks only.
    explicit Walk(QWidget *window) : m_window(window), m_sized(window != nullptr && window->isVisible()) {}

    void Text(const QObject *where, const QString &what, const QString &text)
    {
        if (Unmarked(text))
            m_problems << QStringLiteral("%1: %2 \"%3\" is not translated").arg(Path(where), what, text);
    }
    void Width(const QWidget *where, const QString &text, int needed)
    {
        if (m_sized && Counts(text) && where->width() < needed)
            m_problems << QStringLiteral("%1: \"%2\" is cut: %3 px wide, needs %4 px")
                              .arg(Path(where), text)
                              .arg(where->width())
                              .arg(needed);
    }
    // Menu and Actions call each other down the submenus. The list of menus seen ends that
    // recursion and keeps a menu reachable from two places from being reported twice. The title is
    // reported under the place that opens the menu, the entries under the menu itself.
    void Menu(const QMenu *menu, const QObject *where)
    {
        if (menu == nullptr || m_menusSeen.contains(menu))
            return;
        m_menusSeen << menu;
        Text(where, QStringLiteral("menu"), menu->title());
        Actions(menu->actions(), menu);
    }
    void Actions(const QList<QAction *> &actions, const QObject *where)
    {
        for (const QAction *action : actions) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // A submenu's action carries the menu's title, so one unmarked title can give both an
            // "action" and a "menu" line.
            Text(where, QStringLiteral("action"), action->text());
            Menu(action->menu(), where);
        }
    }
    void Widget(QWidget *widget);
    QStringList Result() const { return m_problems; }

private:
    QString Path(const QObject *where) const { return PathOf(where, m_window); }

    QWidget *m_window;
    bool m_sized;
    QList<const QMenu *> m_menusSeen;
    QStringList m_problems;
};

// Takes one branch by widget class and looks at that widget alone; Problems hands in the
// descendants one by one. An early return here therefore does not skip what lies below the widget.
void Walk::Widget(QWidget *widget)
{
    if (widget->property("showsData").toBool())
        return;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Rich text is reduced to what is drawn, or the letters of its tags would count:
        // "<b>12</b>" holds a letter, its plain text "12" does not.
        const QString text = Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                                 ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                 : label->text();
        Text(label, QStringLiteral("label"), text);
        if (!label->wordWrap())
            Width(label, text, label->minimumSizeHint().width());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        auto *tool = qobject_cast<QToolButton *>(button);
        // A tool bar's buttons show its actions, which the tool bar's walk reads; an icon-only tool button
        // shows no text.
        if (tool != nullptr && (qobject_cast<QToolBar *>(tool->parentWidget()) != nullptr ||
                                tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return;
        const QString text = Shown(button->text());
        Text(button, QStringLiteral("button"), button->text());
        // Frame and padding are left out of the sum, so a tight button is not reported while its
        // text still fits.
        int needed = button->fontMetrics().horizontalAdvance(text);
        // The indicator beside the text takes room too, and the minimum size hint includes it.
        if (qobject_cast<QCheckBox *>(button) != nullptr || qobject_cast<QRadioButton *>(button) != nullptr)
            needed = button->minimumSizeHint().width();
        else if (!button->icon().isNull())
            needed += button->iconSize().width();
        Width(button, text, needed);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        Text(group, QStringLiteral("group box"), group->title());
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                Text(tabs, QStringLiteral("tab"), tabs->tabText(i));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // The line edit of an editable combo box shows data.
        if (qobject_cast<QComboBox *>(edit->parentWidget()) == nullptr)
            Text(edit, QStringLiteral("placeholder"), edit->placeholderText());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (!combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                Text(combo, QStringLiteral("item"), combo->itemText(i));
    } else if (auto *bar = qobject_cast<QMenuBar *>(widget)) {
        Actions(bar->actions(), bar);
    } else if (auto *toolBar = qobject_cast<QToolBar *>(widget)) {
        Actions(toolBar->actions(), toolBar);
    } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
        if (header->model() == nullptr)
            return;
        // The margin is needed on both sides of the caption: with 4 px, a 50 px caption needs 58
        // px, and a section of 57 px is reported.
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString caption = header->model()->headerData(i, header->orientation()).toString();
            Text(header, QStringLiteral("column"), caption);
            // The section size of a vertical header is a height, so it is not compared with a text
            // width. Width() cannot do this check, as it measures the whole widget and not one
            // section.
            if (header->orientation() == Qt::Horizontal)
                if (m_sized && Counts(caption) &&
                    header->sectionSize(i) < header->fontMetrics().horizontalAdvance(caption) + margin)
                    m_problems << QStringLiteral("%1: column \"%2\" is cut: %3 px wide, needs %4 px")
                                      .arg(Path(header), caption)
                                      .arg(header->sectionSize(i))
                                      .arg(header->fontMetrics().horizontalAdvance(caption) + margin);
        }
    }
}

void Settle()
{
    // The language change reaches the windows as posted events; the layouts follow the new texts the same
    // way.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

// The real catalogue resources, not a test's stand-in in the slot: the pseudo-language goes the whole way.
void SwitchTo(const QString &program)
{
    SetProgramEnglishCatalogue(program == QLatin1String("Sondrel") ? &SimulatorEnglishCatalogue() : nullptr);
    const platform::ProgramFolders previous = platform::Folders();
    platform::ProgramFolders pseudo = previous;
    pseudo.programFolder = QStringLiteral(QZ_PSEUDO_FOLDER);
    pseudo.executableName = program;
    pseudo.executablePath = QDir(pseudo.programFolder).filePath(program);
    bool loaded = false;
    {
        // The inner block limits the pseudo folders to the Load call; ReinitializeForms runs after
        // this object is gone.
        platform::ScopedFolders folders(pseudo);
        loaded = TCatalogueResources().Load(QZ_PSEUDO_LOCALE);
    }
    // Throwing before the forms are touched keeps a test from going on in the old language and
    // blaming the windows for it.
    if (!loaded)
        throw std::runtime_error("the pseudo-language of " + program.toStdString() + " in " QZ_PSEUDO_FOLDER
                                 " cannot be loaded");
    TCatalogueResources().ReinitializeForms();
    Settle();
}

void SwitchBack()
{
    TCatalogueResources().Load(platform::EnglishUnitedStates);
    TCatalogueResources().ReinitializeForms();
    Settle();
}

QStringList Problems(QWidget *window)
{
    // Pending text changes and layout passes must be done first, or old texts and sizes would be
    // measured.
    Settle();
    Walk walk(window);
    walk.Text(window, QStringLiteral("window title"), window->windowTitle());
    walk.Widget(window);
    // isVisibleTo also accepts children of a window that is not shown yet. Pages of a tab widget
    // that are not current are hidden and so left out; a test has to select each page and check
    // again.
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->isVisibleTo(window))
            walk.Widget(child);
    return walk.Result();
}

// Reads the entries from the menu's actions, so the menu need not be open; paths start at the menu
// itself.
QStringList MenuProblems(QMenu *menu)
{
    Walk walk(menu);
    walk.Menu(menu, menu);
    return walk.Result();
}

} // namespace pseudolang
