// The language check itself: which texts of a hand-made window it reports as untranslated or cut and
// which it leaves alone, and that the pseudo-language it puts in force marks the catalogue's texts and
// Qt's standard buttons and goes away again.
#include "PseudoLanguage.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace
{

// Builds small windows and menus by hand and compares the lines that pseudolang reports for them,
// then switches the pseudo-language on and off. A text counts as translated when it stands in
// guillemets, so the hand-made windows write the marks themselves and need no switch. Each
// WidgetCase places its widget in a window whose other texts are marked, so that a reported line
// can only come from that widget. The last test changes the language for the whole program, so it
// must switch back before it ends.
const QString Marked = QStringLiteral("\u00ABLanguage\u00BB");
// The same word without the marks, so that cases using the two constants differ in nothing but the
// guillemets.
const QString Unmarked = QStringLiteral("Language");

// One widget to build and what the check must say about it. The expected text is matched as a part
// of the line, so a case can leave out the path or a measured width.
struct WidgetCase {
    const char *label;
    // Puts one widget on the window's central layout (or its menu bar, tool bar); returns its object name.
    std::function<void(QMainWindow &, QVBoxLayout &)> build;
    const char *reported; // a part of the one expected problem line; nullptr: no problem
};

void PrintTo(const WidgetCase &c, std::ostream *os)
{
    *os << c.label;
}

// Adding to the layout hands the widget to the window, which deletes it. The concrete type is
// returned so that a case can go on with calls such as setFixedWidth().
template <typename W> W *Put(QVBoxLayout &layout, W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    layout.addWidget(widget);
    return widget;
}

// The parent owns the model, and the model owns its header item, so the caller has nothing to
// delete.
QStandardItemModel *HeaderModel(QObject *parent, const QString &caption)
{
    auto *model = new QStandardItemModel(1, 1, parent);
    model->setHorizontalHeaderItem(0, new QStandardItem(caption));
    return model;
}

class ProblemsOfAWidget : public testing::TestWithParam<WidgetCase>
{
};

TEST_P(ProblemsOfAWidget, AreOneReadableLineOrNone)
{
    const WidgetCase &c = GetParam();
    QMainWindow window;
    // The object names form the path in a problem line, as in "frmHandMade/pnlCentral/lblA". The
    // title is marked so that it does not add a problem of its own.
    window.setObjectName(QStringLiteral("frmHandMade"));
    window.setWindowTitle(Marked);
    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("pnlCentral"));
    auto *layout = new QVBoxLayout(central);
    window.setCentralWidget(central);
    c.build(window, *layout);
    window.resize(400, 300);
    // The window has to be shown, because cut texts are reported only for a shown window.
    window.show();
    const QStringList problems = pseudolang::Problems(&window);
    if (c.reported == nullptr) {
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // Exactly one line is required, so a text reported twice fails as well. The assertion stops
    // the test before problems[0] is read from an empty list.
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.reported))) << problems[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HandMadeWindow, ProblemsOfAWidget,
    testing::Values(
        WidgetCase{"a marked label", [](QMainWindow &, QVBoxLayout &l) { Put(l, new QLabel(Marked), "lblA"); },
                   nullptr},
        WidgetCase{"an unmarked label",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QLabel(Unmarked), "lblA"); },
                   "frmHandMade/pnlCentral/lblA: label \"Language\" is not translated"},
        WidgetCase{"an unmarked rich-text label, by its plain text",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QLabel(QStringLiteral("<b>Bold</b>")), "lblA"); },
                   "label \"Bold\" is not translated"},
        WidgetCase{"a label that shows data",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // The property exempts this label: its text is as unmarked as "Language" in
                       // the case above, yet no problem is expected.
                       Put(l, new QLabel(QStringLiteral("Blue Hole")), "lblA")->setProperty("showsData", true);
                   },
                   nullptr},
        WidgetCase{"figures and the product name alone",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // Neither label is marked, so both would be reported if figures or the
                       // product name counted as text to translate.
                       Put(l, new QLabel(QStringLiteral("12.5 / 3")), "lblA");
                       Put(l, new QLabel(QStringLiteral("QZ")), "lblB");
                   },
                   nullptr},
        WidgetCase{"a marked label cut by a fixed width",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QLabel(Marked), "lblA")->setFixedWidth(12); },
                   "lblA: \"\u00ABLanguage\u00BB\" is cut: 12 px wide"},
        WidgetCase{"a cut label with word wrap is not cut",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // The width is the same 12 px as in the case before; word wrap alone makes
                       // the difference.
                       auto *label = Put(l, new QLabel(Marked), "lblA");
                       label->setWordWrap(true);
                       label->setFixedWidth(12);
                   },
                   nullptr},
        WidgetCase{"an unmarked button",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QPushButton(QStringLiteral("&Print")), "btnA"); },
                   "btnA: button \"&Print\" is not translated"},
        WidgetCase{"a cut check box",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QCheckBox(Marked), "chkA")->setFixedWidth(20); },
                   "chkA: \"\u00ABLanguage\u00BB\" is cut: 20 px wide"},
        WidgetCase{"an unmarked group box title",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QGroupBox(Unmarked), "grpA"); },
                   "grpA: group box \"Language\""},
        WidgetCase{"an unmarked tab caption",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // The marked first tab must stay out of the report, which leaves "Gear" as
                       // the single line.
                       auto *tabs = Put(l, new QTabWidget, "pgcA");
                       tabs->addTab(new QWidget, Marked);
                       tabs->addTab(new QWidget, QStringLiteral("Gear"));
                   },
                   "tab \"Gear\""},
        WidgetCase{"an unmarked placeholder",
                   [](QMainWindow &, QVBoxLayout &l) {
                       Put(l, new QLineEdit, "edtA")->setPlaceholderText(QStringLiteral("Search"));
                   },
                   "edtA: placeholder \"Search\""},
        WidgetCase{"an unmarked fixed combo item; an editable combo holds data",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // Three items, one problem: the marked item is fine, "All dives" is
                       // reported, and "Blue Hole" in the editable combo must add nothing, or the
                       // count of one would fail.
                       Put(l, new QComboBox, "cmbA")->addItems({Marked, QStringLiteral("All dives")});
                       auto *editable = Put(l, new QComboBox, "cmbB");
                       editable->setEditable(true);
                       editable->addItem(QStringLiteral("Blue Hole"));
                   },
                   "cmbA: item \"All dives\""},
        WidgetCase{"an unmarked action in a submenu of the menu bar",
                   [](QMainWindow &w, QVBoxLayout &) {
                       // Every text on the way down is marked, so the one report has to come from
                       // the action two menus deep. The separator has no text and must not be
                       // reported.
                       QMenu *file = w.menuBar()->addMenu(QStringLiteral("\u00AB&File\u00BB"));
                       file->setObjectName(QStringLiteral("mnuFile"));
                       file->addAction(Marked);
                       file->addSeparator();
                       file->addMenu(QStringLiteral("\u00ABExport\u00BB"))->addAction(QStringLiteral("DL7 file..."));
                   },
                   "action \"DL7 file...\""},
        WidgetCase{"an unmarked tool bar action",
                   [](QMainWindow &w, QVBoxLayout &) { w.addToolBar(Marked)->addAction(QStringLiteral("Print")); },
                   "action \"Print\""},
        WidgetCase{"an unmarked column header",
                   [](QMainWindow &, QVBoxLayout &l) {
                       // A view does not take ownership of its model, so the view is made the
                       // model's parent.
                       auto *view = Put(l, new QTableView, "grdA");
                       view->setModel(HeaderModel(view, QStringLiteral("Icon")));
                   },
                   "column \"Icon\" is not translated"},
        WidgetCase{"a column narrower than its caption",
                   [](QMainWindow &, QVBoxLayout &l) {
                       auto *view = Put(l, new QTableView, "grdA");
                       view->setModel(HeaderModel(view, Marked));
                       // The width is set after the model, since the header has no column to size
                       // before that. The expected text stops before the measured figures.
                       view->setColumnWidth(0, 20);
                   },
                   "column \"\u00ABLanguage\u00BB\" is cut: "},
        WidgetCase{"a hidden widget is not shown",
                   [](QMainWindow &, QVBoxLayout &l) { Put(l, new QLabel(Unmarked), "lblA")->hide(); }, nullptr}));

TEST(Problems, TheWindowTitleAndAnUnshownWindowsTextsCountButNotItsWidths)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmA"));
    window.setWindowTitle(QStringLiteral("Dive search"));
    auto *label = new QLabel(Marked, &window);
    // At 5 px the caption cannot fit, but the window is never shown, so only its title may appear
    // in the list.
    label->setFixedWidth(5);
    EXPECT_EQ(pseudolang::Problems(&window),
              QStringList{QStringLiteral("frmA: window title \"Dive search\" is not translated")});
}

TEST(MenuProblems, APopupAndItsSubmenusAreWalkedWithoutOpeningThem)
{
    QMenu popup;
    popup.setObjectName(QStringLiteral("popTree"));
    popup.addAction(Marked);
    // The submenu has no object name, so its title stands in the path: "popTree/«New»". Its own
    // caption is marked, which leaves "Folder" as the only problem.
    popup.addMenu(QStringLiteral("\u00ABNew\u00BB"))->addAction(QStringLiteral("Folder"));
    QAction *hidden = popup.addAction(QStringLiteral("Hidden"));
    // The text is unmarked, but an invisible action is not shown to the user and must not be
    // reported.
    hidden->setVisible(false);
    EXPECT_EQ(pseudolang::MenuProblems(&popup),
              QStringList{QStringLiteral("popTree/\u00ABNew\u00BB: action \"Folder\" is not translated")});
}

TEST(SwitchTo, PutsTheWrappedCatalogueAndQtsButtonTextsInForceAndSwitchBackRemovesThem)
{
    // Read before the switch, as the reference both for the wrapped text and for the text after
    // switching back.
    const QString english = FixString(865);
    // The box is made and shown before the switch, so the checks below also cover buttons that are
    // already open when the language changes.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons.show();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    EXPECT_EQ(FixString(865), QStringLiteral("\u00AB") + english + QStringLiteral("\u00BB"));
    // This asks for a text of Qt itself, not of the program's catalogue. Without a translator the
    // call returns its source text, so a plain "OK" after SwitchBack shows that the translator is
    // gone.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("\u00ABOK\u00BB"));
    // The button box sets its standard texts again on the language change.
    EXPECT_TRUE(pseudolang::Problems(&buttons).isEmpty()) << pseudolang::Problems(&buttons).join('\n').toStdString();
    pseudolang::SwitchBack();
    EXPECT_EQ(FixString(865), english);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));

    // The second program brings its own catalogue. Its first number is taken from the catalogue
    // itself, so a text is known to exist for it and no fixed number is needed.
    pseudolang::SwitchTo(QStringLiteral("Sondrel"));
    EXPECT_EQ(FixString(SimulatorEnglishCatalogue().Numbers().first()),
              QStringLiteral("\u00AB") + *SimulatorEnglishCatalogue().Text(SimulatorEnglishCatalogue().Numbers().first()) +
                  QStringLiteral("\u00BB"));
    pseudolang::SwitchBack();
    // Switching back takes away the marks but leaves the simulator's English text in force.
    EXPECT_EQ(FixString(SimulatorEnglishCatalogue().Numbers().first()),
              *SimulatorEnglishCatalogue().Text(SimulatorEnglishCatalogue().Numbers().first()));
    // Since the simulator's catalogue outlasts SwitchBack, it is unset here and the switch back
    // repeated, so that it does not carry over into tests that run later in the same process.
    SetProgramEnglishCatalogue(nullptr);
    pseudolang::SwitchBack();
}

} // namespace
