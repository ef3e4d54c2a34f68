// The simulator's main window: construction, layout and the panels' own handlers (see the header).
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "platform/ClassLibraryColour.h"
#include "platform/SeriesChart.h"
#include "platform/UserDialogs.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sondrel
{

// Builds the simulator's main window and keeps its panels in step with the dive plan. The
// constructor makes the widgets without texts, then the plan, binds the cylinder frames to it and
// calls retranslateUi last, because that function needs widgets, plan and properties dialog alike.
// Clicks on menus, buttons and links pass through RunCommand, which shows an exception and lets
// the program go on. An edit in a cylinder frame rebuilds the plan's cylinder list, simulates
// again and refills the grid. This pointer is set by the start-up after construction, so it is
// still null while the constructor runs.
TfrmSimulator *frmSimulator = nullptr;

// Not passed through tr, so the window's caption and the application's title read the same in each
// language.
QString ApplicationTitle()
{
    return QStringLiteral("Varvik Duzi Vizadader");
}

namespace
{

// A header line of a panel: bold text on the window's colour.
QLabel *Header(QWidget *owner)
{
    auto *label = new QLabel(owner);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setFixedHeight(20);
    label->setContentsMargins(4, 0, 4, 0);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, platform::ClassLibraryColour(0xC8A078));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A text that acts like a link of the class library's forms: underlined, hand cursor, with its hint.
QLabel *Link(QWidget *owner)
{
    // A plain label has no clicked signal. A click takes effect through eventFilter, which must be
    // installed on the label.
    auto *label = new QLabel(owner);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// The order matters: the Build functions create the widgets that the later steps fill, and
// SetCaption asks the plan for its read-only state, so the plan must exist before it.
TfrmSimulator::TfrmSimulator(QWidget *owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("frmSimulator"));
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then
    // BuildClient has made ScrollBox1, which FormResize uses.
    resize(DesignWidth, DesignHeight);
    move(DesignLeft, DesignTop);
    BuildMenus();
    BuildToolBar();
    BuildClient();

    // The constructor's steps in order.
    m_plan = std::make_unique<TSimulation>();
    AddPointState = false;
    LeftButtonState = false;
    SelectedPointIndex = -1;
    EditSettings();
    ReadSettings();
    InstallDocumentHooks();
    BuildProfile();
    // A tool bar shows or hides a widget through its action, so the language box is hidden this
    // way and not by its own setVisible.
    m_languageAction->setVisible(false);
    // Kept so that retranslateUi can tell an untitled document from a named one after the language
    // has changed.
    m_untitledName = FixString(12100);
    SetCaption(m_untitledName, QString());
    for (int i = 0; i < 3; ++i) {
        // Starts with the title line alone in view; the first frame is opened again after the
        // loop.
        fraCylinders[i]->setFixedHeight(TfraCylinder::TitleHeight + 1);
        // Frames are numbered from 1 for the plan, while the array counts from 0.
        fraCylinders[i]->Bind(m_plan.get(), i + 1);
        // The cylinder list is rebuilt before the run and the grid filled after it, so the run
        // does not start from the old list and the grid does not show the old rows. The callback
        // uses m_plan and this, which must live as long as the frames can call it.
        fraCylinders[i]->OnCylindersEdited = [this] {
            RebuildCylinderList();
            m_plan->Simulate(TSimulation::Step);
            FillProfileGrid();
            m_plan->SetModified(true);
        };
        // Rebuilds the list without a new run, and does not mark the plan as modified.
        fraCylinders[i]->OnAscentDetermined = [this] { RebuildCylinderList(); };
    }
    // The first cylinder is always in use.
    TfraCylinder *first = fraCylinders[0];
    // With its check box hidden the user cannot switch this frame off there, and active is set
    // directly, so RebuildCylinderList adds it to the plan.
    first->setFixedHeight(TfraCylinder::TitleHeight + TfraCylinder::BodyHeight + 10);
    first->panCylinder->setVisible(true);
    first->lblName->setEnabled(true);
    first->chkActive->setVisible(false);
    first->active = true;
    first->Refresh();
    m_plan->Clear();
    FillProfileGrid();
    // RefreshDivePanel and retranslateUi dereference the dialog, so it is made before both. It has
    // a parent as well as this pointer: the members are destroyed before QWidget deletes its
    // children, and a deleted child leaves its parent's list, so it is not deleted twice.
    m_diveProperties = std::make_unique<TfrmDiveProperties>(this);
    RefreshDivePanel();
    // EditSettings has already connected the bar, so a change of value here also runs
    // UpDown2Change.
    UpDown2->setValue(25);
    RebuildCylinderList();
    // The Ascent button greyed until a run has determined an ascent.
    tbSimuAscent->setEnabled(false);
    // Comes last because it reads the frames, the dialog and the plan, and fills the texts the
    // Build functions left empty.
    retranslateUi();
}

void TfrmSimulator::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed. The base class still gets it
    // below.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

// Sets the window's texts anew in the language in force; it runs at the end of construction and at
// each language change. The lists below are therefore local and not static: tr must be asked again
// at each call.
void TfrmSimulator::retranslateUi()
{
    const std::pair<QMenu *, QString> menus[] = {
        {mnuFile, tr("&File")},           {mnuEdit, tr("&Edit")},   {mnuView, tr("&View")},
        {mnuSimulation, tr("&Simulation")}, {mnuTools, tr("&Tools")}, {mnuHelp, tr("&Help")},
    };
    for (const auto &[menu, text] : menus)
        menu->setTitle(text);
    const std::pair<QAction *, QString> actions[] = {
        {FileNew, tr("&New")},
        {FileOpen, tr("&Open...")},
        {FileSave, tr("&Save")},
        {FileSaveAs, tr("Save &As...")},
        {FilePrint, tr("&Print...")},
        {PrintSetup1, tr("P&rint Setup...")},
        {FileProperties, tr("Properties")},
        {Exit1, tr("E&xit")},
        {Copy1, tr("&Copy")},
        {ViewTissues, tr("&Tissue saturations...")},
        {ViewDiveComputer, tr("Dive Computer")},
        {ViewCylinders, tr("Cylinders...")},
        {SimuAddGas, tr("Add Gas Change...")},
        {SimuDescent, tr("Simulate Descent")},
        {SimuAscent, tr("Simulate Ascent")},
        {SimuClear, tr("Clear ")},
        {ToolsOptions, tr("&Options...")},
        {HelpContents, tr("&Contents")},
        {HelpSearch, tr("&Search for Help On...")},
        {HelpHowTo, tr("&How to Use Help")},
        {About1, tr("&About...")},
    };
    for (const auto &[action, text] : actions)
        action->setText(text);
    // Ties a button to its text and hint in one row, so that a new button is added in one place.
    // An empty hint clears the tool tip.
    struct ButtonText {
        QToolButton *button;
        QString text;
        QString hint;
    };
    const ButtonText buttons[] = {
        {tbNew, tr("   New   "), tr("New dive simulation")},
        {tbOpen, tr("Open"), tr("Open dive simulation")},
        {tbSave, tr("Save"), tr("Save current simulation")},
        {tbPrint, tr("Print"), tr("Print simulation table")},
        {tbAddGas, tr("Add Gas"), QString()},
        {tbSimuDescent, tr("Descent"), tr("Create Descent profile")},
        {tbSimuAscent, tr("Ascent"), tr("Create ascent profile")},
        {tbClear, tr("Clear"), QString()},
        {tbBrowse, tr("Browse"), QString()},
        {tbEdit, tr("Edit"), tr("Edit -mode (add/move/delete samplepoints)")},
        {chkFreeDraw, tr("Free draw"), QString()},
        {tbOptions, tr("Options"), tr("Application options")},
        {tbView, tr("View"), QString()},
        {tbHelp, tr("Help"), tr("View help")},
    };
    for (const ButtonText &b : buttons) {
        b.button->setText(b.text);
        b.button->setToolTip(b.hint);
    }

    panTitle->setText(tr("Dive Properties"));
    // In the order of the rows 0 to 5 that BuildLeftPanel makes. A row added there needs its
    // caption at the same place here, since the loop runs over m_propertyCaptions and would read
    // past this array.
    const QString captions[] = {tr("Dive Time:"),  tr("Max. Depth:"),  tr("Mode:"),
                                tr("SAC Rate"),    tr("Deep Stops:"), tr("RGBM:")};
    for (std::size_t i = 0; i < m_propertyCaptions.size(); ++i)
        m_propertyCaptions[i]->setText(captions[i]);
    lblEdit->setText(tr("Change properties"));
    lblEdit->setToolTip(tr("Change simulation settings"));
    lblCylindersTitle->setText(tr("Cylinders"));
    lblEditPreDefinedCylinders->setText(tr("Edit cylinder list..."));
    lblEditPreDefinedCylinders->setToolTip(tr("Edit cylinder settings"));
    UpDown2->setToolTip(tr("Change the depth scale"));
    UpDown1->setToolTip(tr("Change the time scale"));
    m_displayTitle->setText(tr("Display"));
    m_tissueTitle->setText(tr("Tissue Saturation"));
    m_profileTitle->setText(tr("Profile"));
    lblCopyProfile->setText(tr("Copy to clipboard"));
    lblCopyProfile->setToolTip(tr("Copy to clipboard (CTRL+C)"));
    RetranslateProfile();
    // The message line says what happened last, in the language it happened in: it starts empty again.
    lblMessage->clear();

    // The cylinder frames widen to their texts (they are told after the window): the panel follows them.
    int widestFrame = TfraCylinder::Width;
    // The width is read after the frame has taken its new texts, as these may widen it. The search
    // starts from the design width, so the panel's minimum does not fall below MinimumLeftWidth.
    for (TfraCylinder *frame : fraCylinders) {
        frame->retranslateUi();
        widestFrame = std::max(widestFrame, frame->width());
    }
    // Worked out from the constants and not from the present minimum: a frame 30 pixels wider than
    // its design adds 30, and a language with shorter texts takes them off again.
    panLeft->setMinimumWidth(MinimumLeftWidth + widestFrame - TfraCylinder::Width);

    // The dialog's choices are shown in the dive panel: the dialog first, then the panel.
    m_diveProperties->retranslateUi();
    RefreshDivePanel();
    const QString untitled = FixString(12100);
    // Must be compared before m_untitledName changes. A document still under the old untitled name
    // takes the new one; another file name stays as it is.
    if (m_documentFileName == m_untitledName)
        m_documentFileName = untitled;
    m_untitledName = untitled;
    SetCaption(m_documentFileName, m_extraCaption);
}

TfrmSimulator::~TfrmSimulator()
{
    // Compared with this, so that the end of a second window would not clear a pointer to the
    // first.
    if (frmSimulator == this)
        frmSimulator = nullptr;
}

// Exceptions have to end here: Qt does not support them passing out of a slot or an event handler
// into its event loop.
void TfrmSimulator::RunCommand(void (TfrmSimulator::*handler)())
{
    // The class library's default handler: an exception a command does not catch itself is shown, and
    // the program goes on.
    try {
        (this->*handler)();
    } catch (const std::exception &error) {
        // The message bytes are read as UTF-8, so a thrower that builds its text from a QString
        // should use toStdString, which writes UTF-8.
        platform::ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        // What is thrown need not be a std::exception; such an object has no text to read, so the
        // message is empty.
        platform::ShowMessage(QString());
    }
}

void TfrmSimulator::BuildMenus()
{
    // The texts are set by retranslateUi.
    const auto add = [this](QMenu *menu, QKeySequence key, void (TfrmSimulator::*handler)()) {
        QAction *action = menu->addAction(QString());
        // An entry passed {} as its key gets no shortcut.
        if (!key.isEmpty())
            action->setShortcut(key);
        // A null handler leaves the entry without a command from here. The handler is captured by
        // value, because this lambda outlives the call that made it.
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
        return action;
    };
    mnuFile = menuBar()->addMenu(QString());
    FileNew = add(mnuFile, QKeySequence(Qt::CTRL | Qt::Key_N),
                  &TfrmSimulator::FileNewClick);
    FileOpen = add(mnuFile, QKeySequence(Qt::CTRL | Qt::Key_O),
                   &TfrmSimulator::FileOpenClick);
    FileSave = add(mnuFile, QKeySequence(Qt::CTRL | Qt::Key_S),
                   &TfrmSimulator::FileSaveClick);
    FileSaveAs = add(mnuFile, {}, &TfrmSimulator::FileSaveAsClick);
    mnuFile->addSeparator();
    FilePrint = add(mnuFile, QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TfrmSimulator::FilePrintClick);
    PrintSetup1 = add(mnuFile, {}, &TfrmSimulator::PrintSetup1Click);
    FileProperties = add(mnuFile, {}, &TfrmSimulator::FilePropertiesClick);
    mnuFile->addSeparator();
    Exit1 = add(mnuFile, {}, &TfrmSimulator::Exit1Click);

    mnuEdit = menuBar()->addMenu(QString());
    Copy1 = add(mnuEdit, QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    mnuView = menuBar()->addMenu(QString());
    ViewTissues = add(mnuView, QKeySequence(Qt::Key_F11), nullptr);
    ViewDiveComputer = add(mnuView, QKeySequence(Qt::Key_F12), nullptr);
    ViewDiveComputer->setCheckable(true);
    ViewCylinders = add(mnuView, QKeySequence(Qt::Key_F11),
                        &TfrmSimulator::ViewCylindersClick);
    mnuSimulation = menuBar()->addMenu(QString());
    SimuAddGas = add(mnuSimulation, {}, nullptr);
    SimuDescent =
        add(mnuSimulation, {}, &TfrmSimulator::SimuDescentClick);
    SimuAscent = add(mnuSimulation, {}, &TfrmSimulator::SimuAscentClick);
    SimuClear = add(mnuSimulation, {}, &TfrmSimulator::SimuClearClick);
    mnuTools = menuBar()->addMenu(QString());
    ToolsOptions = add(mnuTools, QKeySequence(Qt::CTRL | Qt::Key_F9),
                       &TfrmSimulator::ToolsOptionsClick);
    mnuHelp = menuBar()->addMenu(QString());
    HelpContents = add(mnuHelp, QKeySequence(Qt::Key_F1),
                       &TfrmSimulator::HelpContentsClick);
    HelpSearch = add(mnuHelp, {}, nullptr);
    HelpHowTo = add(mnuHelp, {}, nullptr);
    mnuHelp->addSeparator();
    About1 = add(mnuHelp, {}, &TfrmSimulator::About1Click);

    // Hidden entries keep their shortcuts, as the class library's menus did: the window holds every
    // action, and a key runs the first entry that carries it (F11 the tissue saturations, which have no
    // command). Qt switches off the shortcut of an invisible action, so the entries of the hidden menus
    // stay visible inside them; only the hidden entries of the shown menus, which have no shortcut, are
    // invisible. A key two entries share would be ambiguous to Qt, so the later entry gives it up.
    for (QAction *hidden : {PrintSetup1, FileProperties, HelpSearch, HelpHowTo})
        hidden->setVisible(false);
    ViewCylinders->setShortcut(QKeySequence());
    // An action in a hidden menu alone would not answer its key; held by the window as well, its
    // shortcut works while the window is active.
    for (QMenu *menu : {mnuFile, mnuEdit, mnuView, mnuSimulation, mnuTools, mnuHelp})
        addActions(menu->actions());
    for (QMenu *menu : {mnuEdit, mnuView, mnuSimulation, mnuTools})
        menu->menuAction()->setVisible(false);
}

void TfrmSimulator::BuildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The texts and hints are set by retranslateUi.
    const auto button = [this](void (TfrmSimulator::*handler)()) {
        // A widget added to a tool bar stands behind an action of its own, which the hiding loop
        // at the end looks up again.
        auto *b = new QToolButton(ToolBar1);
        b->setMinimumSize(33, 30);
        b->setAutoRaise(true);
        if (handler != nullptr)
            connect(b, &QToolButton::clicked, this, [this, handler] { RunCommand(handler); });
        ToolBar1->addWidget(b);
        return b;
    };
    tbNew = button(&TfrmSimulator::FileNewClick);
    tbOpen =
        button(&TfrmSimulator::FileOpenClick);
    tbSave = button(&TfrmSimulator::FileSaveClick);
    tbPrint = button(&TfrmSimulator::FilePrintClick);
    ToolBar1->addSeparator();
    tbAddGas = button(nullptr);
    tbAddGas->setCheckable(true);
    tbSimuDescent = button(&TfrmSimulator::SimuDescentClick);
    tbSimuAscent = button(&TfrmSimulator::SimuAscentClick);
    tbClear = button(&TfrmSimulator::SimuClearClick);
    tbBrowse = button(&TfrmSimulator::tbBrowseClick);
    tbBrowse->setCheckable(true);
    tbBrowse->setChecked(true);
    tbEdit = button(&TfrmSimulator::tbEditClick);
    tbEdit->setCheckable(true);
    chkFreeDraw = button(nullptr);
    chkFreeDraw->setCheckable(true);
    tbOptions = button(&TfrmSimulator::ToolsOptionsClick);
    tbView = button(nullptr);
    tbHelp = button(&TfrmSimulator::HelpContentsClick);
    cmbLanguage = new QComboBox(ToolBar1);
    cmbLanguage->setProperty("showsData", true); // language abbreviations
    cmbLanguage->addItems({QStringLiteral("DE"), QStringLiteral("EN"), QStringLiteral("ES"),
                           QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("IT"),
                           QStringLiteral("JP")});
    // The box reports activated for a choice by the user, not for a value set in code, so setting
    // the text does not run cmbLanguageChange.
    cmbLanguage->setCurrentText(QStringLiteral("EN"));
    connect(cmbLanguage, &QComboBox::activated, this,
            [this] { RunCommand(&TfrmSimulator::cmbLanguageChange); });
    // The action is kept because the constructor hides the box through it.
    m_languageAction = ToolBar1->addWidget(cmbLanguage);
    // The hidden buttons: a tool bar hides a widget through the action that holds it.
    for (QToolButton *hidden : {tbAddGas, tbClear, tbBrowse, chkFreeDraw, tbOptions, tbView})
        for (QAction *action : ToolBar1->actions())
            if (ToolBar1->widgetForAction(action) == hidden)
                action->setVisible(false);
}

QWidget *TfrmSimulator::BuildLeftPanel()
{
    // Made without a parent: the splitter in BuildClient takes it over when it is added.
    panLeft = new QWidget;
    panLeft->setObjectName(QStringLiteral("panLeft"));
    panLeft->setMinimumWidth(MinimumLeftWidth);
    auto *layout = new QVBoxLayout(panLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panDiveProperties = new QWidget(panLeft);
    panDiveProperties->setObjectName(QStringLiteral("panDiveProperties"));
    // A fixed height, since panTitleClick folds the panel by switching between this height and a
    // smaller one.
    panDiveProperties->setFixedHeight(DivePropertiesOpenHeight);
    auto *properties = new QVBoxLayout(panDiveProperties);
    properties->setContentsMargins(0, 0, 0, 0);
    properties->setSpacing(2);
    panTitle = Header(panDiveProperties);
    panTitle->setCursor(Qt::PointingHandCursor);
    // Labels send no click signal; the release of the mouse button reaches eventFilter of this
    // window instead.
    panTitle->installEventFilter(this);
    properties->addWidget(panTitle);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(2);
    // The number r is both the grid row and the index in m_propertyCaptions. The caption is stored
    // for retranslateUi, and the value label in the second column is returned for RefreshDivePanel
    // to fill.
    const auto row = [&](int r) {
        m_propertyCaptions[static_cast<std::size_t>(r)] = new QLabel(panDiveProperties);
        grid->addWidget(m_propertyCaptions[static_cast<std::size_t>(r)], r, 0);
        auto *value = new QLabel(panDiveProperties);
        grid->addWidget(value, r, 1);
        return value;
    };
    lblDiveTime = row(0);
    lblMaxDepth = row(1);
    lblMode = row(2);
    lblSacRate = row(3);
    lblDeepStops = row(4);
    lblRGBM = row(5);
    // The personal and altitude modes' names ("P0 : A0") are no words.
    lblMode->setProperty("showsData", true);
    properties->addLayout(grid);
    lblEdit = Link(panDiveProperties);
    lblEdit->installEventFilter(this);
    auto *editRow = new QHBoxLayout;
    editRow->setContentsMargins(8, 0, 8, 2);
    editRow->addStretch();
    editRow->addWidget(lblEdit);
    properties->addLayout(editRow);
    properties->addStretch();
    layout->addWidget(panDiveProperties);

    lblCylindersTitle = Header(panLeft);
    layout->addWidget(lblCylindersTitle);
    lblEditPreDefinedCylinders = Link(panLeft);
    lblEditPreDefinedCylinders->installEventFilter(this);
    lblEditPreDefinedCylinders->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(lblEditPreDefinedCylinders);

    ScrollBox1 = new QScrollArea(panLeft);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the width of the scroll area, which is needed as the horizontal
    // bar is switched off below.
    ScrollBox1->setWidgetResizable(true);
    // The frames are as wide as the panel; only their number scrolls.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *frames = new QWidget;
    auto *framesLayout = new QVBoxLayout(frames);
    framesLayout->setContentsMargins(0, 0, 0, 0);
    framesLayout->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        fraCylinders[i] = new TfraCylinder(frames);
        fraCylinders[i]->setObjectName(QStringLiteral("fraCylinder%1").arg(i + 1));
        framesLayout->addWidget(fraCylinders[i]);
    }
    // Takes up the spare height, so folded frames stay together at the top and are not spread over
    // the panel.
    framesLayout->addStretch();
    ScrollBox1->setWidget(frames);
    // The stretch of 1 gives the scroll box the height left over, including what the dive
    // properties free when they are folded.
    layout->addWidget(ScrollBox1, 1);
    return panLeft;
}

QWidget *TfrmSimulator::BuildMainArea()
{
    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    // A widget made with a splitter as its parent joins that splitter at once, so this one is the
    // upper pane, index 0.
    SplitterChartRight = new QSplitter(Qt::Horizontal, Splitter1);
    SplitterChartRight->setChildrenCollapsible(false);
    auto *chartPanel = new QWidget;
    auto *chartLayout = new QVBoxLayout(chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);
    lblMessage = new QLabel(chartPanel);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setFixedHeight(20);
    lblMessage->setContentsMargins(4, 0, 4, 0);
    chartLayout->addWidget(lblMessage);
    // The depth scale bar at the chart's left, the time scale bar along its bottom.
    auto *chartRow = new QHBoxLayout;
    chartRow->setContentsMargins(0, 0, 0, 0);
    chartRow->setSpacing(0);
    UpDown2 = new QScrollBar(Qt::Vertical, chartPanel);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    // The range is set before a value: QScrollBar clamps values to its range, which starts out as
    // 0 to 99. Raising the minimum to 9 also moves the bar's own value, and no handler is
    // connected yet to see it.
    UpDown2->setRange(9, 200);
    UpDown2->setPageStep(10);
    chartRow->addWidget(UpDown2);
    Chart1 = new platform::SeriesChart(chartPanel);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumSize(200, 100);
    chartRow->addWidget(Chart1, 1);
    chartLayout->addLayout(chartRow, 1);
    UpDown1 = new QScrollBar(Qt::Horizontal, chartPanel);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(5, 200);
    UpDown1->setPageStep(10);
    chartLayout->addWidget(UpDown1);
    SplitterChartRight->addWidget(chartPanel);

    panChartRight = new QWidget;
    panChartRight->setObjectName(QStringLiteral("panChartRight"));
    auto *right = new QVBoxLayout(panChartRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_displayTitle = Header(panChartRight);
    right->addWidget(m_displayTitle);
    fraDiveComputer1 = new TfraDiveComputer(panChartRight);
    right->addWidget(fraDiveComputer1, 0, Qt::AlignHCenter);
    m_tissueTitle = Header(panChartRight);
    right->addWidget(m_tissueTitle);
    fraTissue1 = new TfraTissue(panChartRight);
    right->addWidget(fraTissue1, 0, Qt::AlignHCenter);
    right->addStretch();
    // Wide enough for the broader of the two frames. SetPanelChartRightWidth reads this minimum
    // back as its lower limit.
    panChartRight->setMinimumWidth(std::max(TfraDiveComputer::Width, TfraTissue::Width));
    SplitterChartRight->addWidget(panChartRight);
    // When the window grows, the chart takes the new width and the right panel keeps its own.
    SplitterChartRight->setStretchFactor(0, 1);
    SplitterChartRight->setStretchFactor(1, 0);

    panProfile = new QWidget(Splitter1);
    panProfile->setObjectName(QStringLiteral("panProfile"));
    panProfile->setMinimumHeight(100);
    auto *profile = new QVBoxLayout(panProfile);
    profile->setContentsMargins(0, 0, 0, 0);
    profile->setSpacing(0);
    auto *profileHeader = new QHBoxLayout;
    profileHeader->setSpacing(0);
    m_profileTitle = Header(panProfile);
    profileHeader->addWidget(m_profileTitle, 1);
    lblCopyProfile = Link(panProfile);
    lblCopyProfile->setContentsMargins(8, 0, 8, 0);
    profileHeader->addWidget(lblCopyProfile);
    profile->addLayout(profileHeader);
    dxProfile = new QTableView(panProfile);
    // The view does not own its model; the window, given as the parent, deletes it.
    m_profileModel = new ProfileGridModel(this);
    dxProfile->setModel(m_profileModel);
    dxProfile->setObjectName(QStringLiteral("dxProfile"));
    dxProfile->verticalHeader()->setVisible(false);
    profile->addWidget(dxProfile, 1);
    // The panel already joined the splitter through its parent; adding it again moves it to the
    // end, index 1, below the charts.
    Splitter1->addWidget(panProfile);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    return Splitter1;
}

void TfrmSimulator::BuildClient()
{
    SplitterMain = new QSplitter(Qt::Horizontal, this);
    SplitterMain->setObjectName(QStringLiteral("SplitterMain"));
    SplitterMain->setChildrenCollapsible(false);
    // The order of these two calls fixes the pane indexes: left panel 0, main area 1. The stretch
    // factors and SetPanelLeftWidth rely on it.
    SplitterMain->addWidget(BuildLeftPanel());
    SplitterMain->addWidget(BuildMainArea());
    SplitterMain->setStretchFactor(0, 0);
    SplitterMain->setStretchFactor(1, 1);
    setCentralWidget(SplitterMain);
    // The signal comes from moving a handle, not from setSizes, so the SetPanel functions store
    // their sizes themselves and do not call back into these handlers.
    connect(SplitterMain, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_bottomHeight = panProfile->height(); });
    connect(SplitterChartRight, &QSplitter::splitterMoved, this,
            [this] { m_chartRightWidth = panChartRight->width(); });

    // One width for each of the five panels. The panel at index 3 takes the average depth from
    // RefreshDivePanel.
    const int widths[5] = {400, 100, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i]);
    }
    StatusPanels[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The three sizes are set at the end because the functions need the finished splitters. Each
    // applies its own lower limit: 165 grows to the right panel's minimum if that is wider.
    SetPanelLeftWidth(MinimumLeftWidth);
    SetPanelBottomHeight(163);
    SetPanelChartRightWidth(165);
}

void TfrmSimulator::EditSettings()
{
    // The chart's axes in minutes and metres, depth growing downwards; the scale bars take the axes'
    // maximums and keep them from then on.
    Chart1->xAxis->setRange(0, 44);
    Chart1->yAxis->setRange(0, 40);
    // Turns the axis round, so 0 metres is at the top and 40 at the bottom.
    Chart1->yAxis->setRangeReversed(true);
    Chart1->setInteraction(QCP::iRangeZoom, false);
    // The values go in before the signals are connected, so setting them does not run the change
    // handlers. Later changes do.
    UpDown1->setValue(44);
    UpDown2->setValue(40);
    connect(UpDown1, &QScrollBar::valueChanged, this, [this] { UpDown1Change(); });
    connect(UpDown2, &QScrollBar::valueChanged, this, [this] { UpDown2Change(); });
}

void TfrmSimulator::SetCaption(const QString &fileName, const QString &extraText)
{
    // Cuts at the last slash and then at the last backslash, so paths of both styles work:
    // "dives/a\plan" gives "a\plan", then "plan". A name without either stays whole.
    const QString shortName = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    QString title = ApplicationTitle() + QStringLiteral(" - ") + shortName;
    // The parts follow in a fixed order: title, " - ", short name, the extra text in brackets,
    // then the read-only mark. An empty extra text leaves no empty brackets.
    if (!extraText.isEmpty())
        title += QStringLiteral(" (") + extraText + QLatin1Char(')');
    if (m_plan->GetReadOnly())
        title += tr(" [Read-Only]");
    setWindowTitle(title);
    // Stores the full name, not the shortened one. retranslateUi passes this very member in by
    // reference, so this line then assigns it to itself, which leaves it unchanged.
    m_documentFileName = fileName;
}

// Needs both m_diveProperties and m_plan. The choices are copied as displayed text, so after a
// language change the dialog must be translated first.
void TfrmSimulator::RefreshDivePanel()
{
    const TfrmDiveProperties &properties = *m_diveProperties;
    lblDeepStops->setText(properties.cmbDeepStops->currentText());
    lblMode->setText(properties.cmbPMode->currentText() + QStringLiteral(" : ") +
                     properties.cmbAMode->currentText());
    lblRGBM->setText(properties.cmbRGBM->currentText());
    lblSacRate->setText(tr("%1 l/min").arg(properties.txtSACRate->text()));
    lblMaxDepth->setText(tr("%1 m").arg(QString::number(m_plan->GetMaxDepth(), 'f', 1)));
    // The plan gives the time in seconds; the division by 60 makes the minutes shown.
    lblDiveTime->setText(tr("%1 min").arg(m_plan->GetDiveTime() / 60));
    StatusPanels[3]->setText(tr("AVG: %1").arg(QString::number(m_plan->GetAverageDepth(false), 'f', 1)));
}

// Empties the plan's list and lets the active frames add themselves from first to third. Without
// the clearing, a repeated call would leave the former entries in the list.
void TfrmSimulator::RebuildCylinderList()
{
    m_plan->cylinders.clear();
    for (TfraCylinder *frame : fraCylinders)
        if (frame->active)
            frame->AddToPlan();
}

void TfrmSimulator::FormResize()
{
    // The scroll box fills the left panel below its top through the panel's layout.
    ScrollBox1->updateGeometry();
}

void TfrmSimulator::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Answers SplitterMain, not Splitter1. A drag that makes the left panel too narrow is pushed back
// first, and the width is then read again, so the stored value is the one the layout really gave.
void TfrmSimulator::Splitter1Moved()
{
    if (panLeft->width() < MinimumLeftWidth)
        SetPanelLeftWidth(MinimumLeftWidth);
    m_leftWidth = panLeft->width();
}

void TfrmSimulator::panTitleClick()
{
    // Header fixes the title at 20 pixels, so folded means 24. At 24 or less a click opens the
    // panel; at a greater height it folds it.
    const int collapsed = panTitle->height() + 4;
    panDiveProperties->setFixedHeight(panDiveProperties->height() <= collapsed ? DivePropertiesOpenHeight
                                                                               : collapsed);
}

bool TfrmSimulator::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button. Releases on other watched objects go to the base
    // class, while those matched below are used up by returning true.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == panTitle)
            RunCommand(&TfrmSimulator::panTitleClick);
        else if (watched == lblEdit)
            RunCommand(&TfrmSimulator::FilePropertiesClick);
        else if (watched == lblEditPreDefinedCylinders)
            RunCommand(&TfrmSimulator::ViewCylindersClick);
        else if (watched == lblCopyProfile)
            RunCommand(&TfrmSimulator::lblCopyProfileClick);
        else
            return QMainWindow::eventFilter(watched, event);
        return true;
    }
    // The event is not used up here: it goes on to the base class below, so the grid still handles
    // the key itself.
    if (event->type() == QEvent::KeyRelease && watched == dxProfile)
        dxProfileKeyUp();
    // The time axis' pixel offsets follow the chart's width.
    if (event->type() == QEvent::Resize && watched == Chart1)
        UpDown1Change();
    return QMainWindow::eventFilter(watched, event);
}

int TfrmSimulator::PanelLeftWidth() const
{
    // The stored width, not a measured one, so it can be asked before the window has been laid
    // out.
    return m_leftWidth;
}

int TfrmSimulator::PanelBottomHeight() const
{
    return m_bottomHeight;
}

int TfrmSimulator::PanelChartRightWidth() const
{
    return m_chartRightWidth;
}

void TfrmSimulator::SetPanelLeftWidth(int width)
{
    // Applies to callers as well as to the handler of the drag: a smaller width is raised to the
    // minimum.
    m_leftWidth = std::max(MinimumLeftWidth, width);
    // The second pane gets the rest: 300 in a window 1000 wide asks for 300 and 700. A stored
    // width beyond the window would make the rest negative, so it is held at 1.
    SplitterMain->setSizes({m_leftWidth, std::max(1, this->width() - m_leftWidth)});
}

void TfrmSimulator::SetPanelBottomHeight(int height)
{
    // 100 is also the minimum height BuildMainArea gives panProfile, so the two should change
    // together. A height of 60 is stored as 100.
    m_bottomHeight = std::max(100, height);
    // With a window 700 high and 163 stored, the charts ask for 537 and the profile for 163.
    Splitter1->setSizes({std::max(1, this->height() - m_bottomHeight), m_bottomHeight});
}

void TfrmSimulator::SetPanelChartRightWidth(int width)
{
    // Takes the limit from the panel itself, where BuildMainArea set it from the wider of the two
    // frames.
    m_chartRightWidth = std::max(panChartRight->minimumWidth(), width);
    SplitterChartRight->setSizes({std::max(1, this->width() - m_chartRightWidth), m_chartRightWidth});
}

void TfrmSimulator::ApplyColour(const QColor &colour)
{
    m_colour = colour;
    // Works on a copy of the present palette, so the other colours are kept. Child widgets inherit
    // the new Window colour, but the panel headers keep the one they set for themselves.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace sondrel
