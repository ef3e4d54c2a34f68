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

TfrmSimulator *frmSimulator = nullptr;

QString ApplicationTitle()
{
    return QStringLiteral("Varvik Duzi Vizadader");
}

namespace
{

// A header line of a panel: bold text on the window's colour.
QLabel *Header(const QString &text, QWidget *owner)
{
    auto *label = new QLabel(text, owner);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setFixedHeight(20);
    label->setContentsMargins(4, 0, 4, 0);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, platform::ClassLibraryColour(0xC8A078));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A text that acts like a link of the class library's forms: underlined, hand cursor, with its hint.
QLabel *Link(const QString &text, const QString &hint, QWidget *owner)
{
    auto *label = new QLabel(text, owner);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hint);
    return label;
}

} // namespace

TfrmSimulator::TfrmSimulator(QWidget *owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("frmSimulator"));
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
    m_languageAction->setVisible(false);
    SetCaption(FixString(12100), QString());
    for (int i = 0; i < 3; ++i) {
        fraCylinders[i]->setFixedHeight(TfraCylinder::TitleHeight + 1);
        fraCylinders[i]->Bind(m_plan.get(), i + 1);
        fraCylinders[i]->OnCylindersEdited = [this] {
            RebuildCylinderList();
            m_plan->Simulate(TSimulation::Step);
            FillProfileGrid();
            m_plan->SetModified(true);
        };
        fraCylinders[i]->OnAscentDetermined = [this] { RebuildCylinderList(); };
    }
    // The first cylinder is always in use.
    TfraCylinder *first = fraCylinders[0];
    first->setFixedHeight(TfraCylinder::TitleHeight + TfraCylinder::BodyHeight + 10);
    first->panCylinder->setVisible(true);
    first->lblName->setEnabled(true);
    first->chkActive->setVisible(false);
    first->active = true;
    first->Refresh();
    m_plan->Clear();
    FillProfileGrid();
    m_diveProperties = std::make_unique<TfrmDiveProperties>(this);
    RefreshDivePanel();
    UpDown2->setValue(25);
    RebuildCylinderList();
    // The Ascent button greyed until a run has determined an ascent.
    tbSimuAscent->setEnabled(false);
}

TfrmSimulator::~TfrmSimulator()
{
    if (frmSimulator == this)
        frmSimulator = nullptr;
}

void TfrmSimulator::RunCommand(void (TfrmSimulator::*handler)())
{
    // The class library's default handler: an exception a command does not catch itself is shown, and
    // the program goes on.
    try {
        (this->*handler)();
    } catch (const std::exception &error) {
        platform::ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        platform::ShowMessage(QString());
    }
}

void TfrmSimulator::BuildMenus()
{
    const auto add = [this](QMenu *menu, const QString &text, QKeySequence key,
                            void (TfrmSimulator::*handler)()) {
        QAction *action = menu->addAction(text);
        if (!key.isEmpty())
            action->setShortcut(key);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
        return action;
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    FileNew = add(mnuFile, QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                  &TfrmSimulator::FileNewClick);
    FileOpen = add(mnuFile, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                   &TfrmSimulator::FileOpenClick);
    FileSave = add(mnuFile, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &TfrmSimulator::FileSaveClick);
    FileSaveAs = add(mnuFile, QStringLiteral("Save &As..."), {}, &TfrmSimulator::FileSaveAsClick);
    mnuFile->addSeparator();
    FilePrint = add(mnuFile, QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TfrmSimulator::FilePrintClick);
    PrintSetup1 = add(mnuFile, QStringLiteral("P&rint Setup..."), {}, &TfrmSimulator::PrintSetup1Click);
    FileProperties = add(mnuFile, QStringLiteral("Properties"), {}, &TfrmSimulator::FilePropertiesClick);
    mnuFile->addSeparator();
    Exit1 = add(mnuFile, QStringLiteral("E&xit"), {}, &TfrmSimulator::Exit1Click);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    Copy1 = add(mnuEdit, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    ViewTissues = add(mnuView, QStringLiteral("&Tissue saturations..."), QKeySequence(Qt::Key_F11), nullptr);
    ViewDiveComputer = add(mnuView, QStringLiteral("Dive Computer"), QKeySequence(Qt::Key_F12), nullptr);
    ViewDiveComputer->setCheckable(true);
    ViewCylinders = add(mnuView, QStringLiteral("Cylinders..."), QKeySequence(Qt::Key_F11),
                        &TfrmSimulator::ViewCylindersClick);
    mnuSimulation = menuBar()->addMenu(QStringLiteral("&Simulation"));
    SimuAddGas = add(mnuSimulation, QStringLiteral("Add Gas Change..."), {}, nullptr);
    SimuDescent =
        add(mnuSimulation, QStringLiteral("Simulate Descent"), {}, &TfrmSimulator::SimuDescentClick);
    SimuAscent = add(mnuSimulation, QStringLiteral("Simulate Ascent"), {}, &TfrmSimulator::SimuAscentClick);
    SimuClear = add(mnuSimulation, QStringLiteral("Clear "), {}, &TfrmSimulator::SimuClearClick);
    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    ToolsOptions = add(mnuTools, QStringLiteral("&Options..."), QKeySequence(Qt::CTRL | Qt::Key_F9),
                       &TfrmSimulator::ToolsOptionsClick);
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpContents = add(mnuHelp, QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1),
                       &TfrmSimulator::HelpContentsClick);
    HelpSearch = add(mnuHelp, QStringLiteral("&Search for Help On..."), {}, nullptr);
    HelpHowTo = add(mnuHelp, QStringLiteral("&How to Use Help"), {}, nullptr);
    mnuHelp->addSeparator();
    About1 = add(mnuHelp, QStringLiteral("&About..."), {}, &TfrmSimulator::About1Click);

    // Hidden entries keep their shortcuts, as the class library's menus did: the window holds every
    // action, and a key runs the first entry that carries it (F11 the tissue saturations, which have no
    // command). Qt switches off the shortcut of an invisible action, so the entries of the hidden menus
    // stay visible inside them; only the hidden entries of the shown menus, which have no shortcut, are
    // invisible. A key two entries share would be ambiguous to Qt, so the later entry gives it up.
    for (QAction *hidden : {PrintSetup1, FileProperties, HelpSearch, HelpHowTo})
        hidden->setVisible(false);
    ViewCylinders->setShortcut(QKeySequence());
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
    const auto button = [this](const QString &text, const QString &hint, void (TfrmSimulator::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setText(text);
        b->setToolTip(hint);
        b->setMinimumSize(33, 30);
        b->setAutoRaise(true);
        if (handler != nullptr)
            connect(b, &QToolButton::clicked, this, [this, handler] { RunCommand(handler); });
        ToolBar1->addWidget(b);
        return b;
    };
    tbNew = button(QStringLiteral("   New   "), QStringLiteral("New dive simulation"),
                   &TfrmSimulator::FileNewClick);
    tbOpen =
        button(QStringLiteral("Open"), QStringLiteral("Open dive simulation"), &TfrmSimulator::FileOpenClick);
    tbSave = button(QStringLiteral("Save"), QStringLiteral("Save current simulation"),
                    &TfrmSimulator::FileSaveClick);
    tbPrint = button(QStringLiteral("Print"), QStringLiteral("Print simulation table"),
                     &TfrmSimulator::FilePrintClick);
    ToolBar1->addSeparator();
    tbAddGas = button(QStringLiteral("Add Gas"), QString(), nullptr);
    tbAddGas->setCheckable(true);
    tbSimuDescent = button(QStringLiteral("Descent"), QStringLiteral("Create Descent profile"),
                           &TfrmSimulator::SimuDescentClick);
    tbSimuAscent = button(QStringLiteral("Ascent"), QStringLiteral("Create ascent profile"),
                          &TfrmSimulator::SimuAscentClick);
    tbClear = button(QStringLiteral("Clear"), QString(), &TfrmSimulator::SimuClearClick);
    tbBrowse = button(QStringLiteral("Browse"), QString(), &TfrmSimulator::tbBrowseClick);
    tbBrowse->setCheckable(true);
    tbBrowse->setChecked(true);
    tbEdit = button(QStringLiteral("Edit"), QStringLiteral("Edit -mode (add/move/delete samplepoints)"),
                    &TfrmSimulator::tbEditClick);
    tbEdit->setCheckable(true);
    chkFreeDraw = button(QStringLiteral("Free draw"), QString(), nullptr);
    chkFreeDraw->setCheckable(true);
    tbOptions = button(QStringLiteral("Options"), QStringLiteral("Application options"),
                       &TfrmSimulator::ToolsOptionsClick);
    tbView = button(QStringLiteral("View"), QString(), nullptr);
    tbHelp = button(QStringLiteral("Help"), QStringLiteral("View help"), &TfrmSimulator::HelpContentsClick);
    cmbLanguage = new QComboBox(ToolBar1);
    cmbLanguage->addItems({QStringLiteral("DE"), QStringLiteral("EN"), QStringLiteral("ES"),
                           QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("IT"),
                           QStringLiteral("JP")});
    cmbLanguage->setCurrentText(QStringLiteral("EN"));
    connect(cmbLanguage, &QComboBox::activated, this,
            [this] { RunCommand(&TfrmSimulator::cmbLanguageChange); });
    m_languageAction = ToolBar1->addWidget(cmbLanguage);
    // The hidden buttons: a tool bar hides a widget through the action that holds it.
    for (QToolButton *hidden : {tbAddGas, tbClear, tbBrowse, chkFreeDraw, tbOptions, tbView})
        for (QAction *action : ToolBar1->actions())
            if (ToolBar1->widgetForAction(action) == hidden)
                action->setVisible(false);
}

QWidget *TfrmSimulator::BuildLeftPanel()
{
    panLeft = new QWidget;
    panLeft->setObjectName(QStringLiteral("panLeft"));
    panLeft->setMinimumWidth(MinimumLeftWidth);
    auto *layout = new QVBoxLayout(panLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panDiveProperties = new QWidget(panLeft);
    panDiveProperties->setObjectName(QStringLiteral("panDiveProperties"));
    panDiveProperties->setFixedHeight(DivePropertiesOpenHeight);
    auto *properties = new QVBoxLayout(panDiveProperties);
    properties->setContentsMargins(0, 0, 0, 0);
    properties->setSpacing(2);
    panTitle = Header(QStringLiteral("Dive Properties"), panDiveProperties);
    panTitle->setCursor(Qt::PointingHandCursor);
    panTitle->installEventFilter(this);
    properties->addWidget(panTitle);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(2);
    const auto row = [&](int r, const QString &caption) {
        grid->addWidget(new QLabel(caption, panDiveProperties), r, 0);
        auto *value = new QLabel(panDiveProperties);
        grid->addWidget(value, r, 1);
        return value;
    };
    lblDiveTime = row(0, QStringLiteral("Dive Time:"));
    lblMaxDepth = row(1, QStringLiteral("Max. Depth:"));
    lblMode = row(2, QStringLiteral("Mode:"));
    lblSacRate = row(3, QStringLiteral("SAC Rate"));
    lblDeepStops = row(4, QStringLiteral("Deep Stops:"));
    lblRGBM = row(5, QStringLiteral("RGBM:"));
    properties->addLayout(grid);
    lblEdit = Link(QStringLiteral("Change properties"), QStringLiteral("Change simulation settings"),
                   panDiveProperties);
    lblEdit->installEventFilter(this);
    auto *editRow = new QHBoxLayout;
    editRow->setContentsMargins(8, 0, 8, 2);
    editRow->addStretch();
    editRow->addWidget(lblEdit);
    properties->addLayout(editRow);
    properties->addStretch();
    layout->addWidget(panDiveProperties);

    lblCylindersTitle = Header(QStringLiteral("Cylinders"), panLeft);
    layout->addWidget(lblCylindersTitle);
    lblEditPreDefinedCylinders =
        Link(QStringLiteral("Edit cylinder list..."), QStringLiteral("Edit cylinder settings"), panLeft);
    lblEditPreDefinedCylinders->installEventFilter(this);
    lblEditPreDefinedCylinders->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(lblEditPreDefinedCylinders);

    ScrollBox1 = new QScrollArea(panLeft);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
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
    framesLayout->addStretch();
    ScrollBox1->setWidget(frames);
    layout->addWidget(ScrollBox1, 1);
    return panLeft;
}

QWidget *TfrmSimulator::BuildMainArea()
{
    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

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
    UpDown2->setToolTip(QStringLiteral("Change the depth scale"));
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
    UpDown1->setToolTip(QStringLiteral("Change the time scale"));
    UpDown1->setRange(5, 200);
    UpDown1->setPageStep(10);
    chartLayout->addWidget(UpDown1);
    SplitterChartRight->addWidget(chartPanel);

    panChartRight = new QWidget;
    panChartRight->setObjectName(QStringLiteral("panChartRight"));
    auto *right = new QVBoxLayout(panChartRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(Header(QStringLiteral("Display"), panChartRight));
    fraDiveComputer1 = new TfraDiveComputer(panChartRight);
    right->addWidget(fraDiveComputer1, 0, Qt::AlignHCenter);
    right->addWidget(Header(QStringLiteral("Tissue Saturation"), panChartRight));
    fraTissue1 = new TfraTissue(panChartRight);
    right->addWidget(fraTissue1, 0, Qt::AlignHCenter);
    right->addStretch();
    panChartRight->setMinimumWidth(std::max(TfraDiveComputer::Width, TfraTissue::Width));
    SplitterChartRight->addWidget(panChartRight);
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
    profileHeader->addWidget(Header(QStringLiteral("Profile"), panProfile), 1);
    lblCopyProfile =
        Link(QStringLiteral("Copy to clipboard"), QStringLiteral("Copy to clipboard (CTRL+C)"), panProfile);
    lblCopyProfile->setContentsMargins(8, 0, 8, 0);
    profileHeader->addWidget(lblCopyProfile);
    profile->addLayout(profileHeader);
    dxProfile = new QTableView(panProfile);
    m_profileModel = new ProfileGridModel(this);
    dxProfile->setModel(m_profileModel);
    dxProfile->setObjectName(QStringLiteral("dxProfile"));
    dxProfile->verticalHeader()->setVisible(false);
    profile->addWidget(dxProfile, 1);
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
    SplitterMain->addWidget(BuildLeftPanel());
    SplitterMain->addWidget(BuildMainArea());
    SplitterMain->setStretchFactor(0, 0);
    SplitterMain->setStretchFactor(1, 1);
    setCentralWidget(SplitterMain);
    connect(SplitterMain, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_bottomHeight = panProfile->height(); });
    connect(SplitterChartRight, &QSplitter::splitterMoved, this,
            [this] { m_chartRightWidth = panChartRight->width(); });

    const int widths[5] = {400, 100, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i]);
    }
    StatusPanels[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    Chart1->yAxis->setRangeReversed(true);
    Chart1->setInteraction(QCP::iRangeZoom, false);
    UpDown1->setValue(44);
    UpDown2->setValue(40);
    connect(UpDown1, &QScrollBar::valueChanged, this, [this] { UpDown1Change(); });
    connect(UpDown2, &QScrollBar::valueChanged, this, [this] { UpDown2Change(); });
}

void TfrmSimulator::SetCaption(const QString &fileName, const QString &extraText)
{
    const QString shortName = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    QString title = ApplicationTitle() + QStringLiteral(" - ") + shortName;
    if (!extraText.isEmpty())
        title += QStringLiteral(" (") + extraText + QLatin1Char(')');
    if (m_plan->GetReadOnly())
        title += QStringLiteral(" [Read-Only]");
    setWindowTitle(title);
    m_documentFileName = fileName;
}

void TfrmSimulator::RefreshDivePanel()
{
    const TfrmDiveProperties &properties = *m_diveProperties;
    lblDeepStops->setText(properties.cmbDeepStops->currentText());
    lblMode->setText(properties.cmbPMode->currentText() + QStringLiteral(" : ") +
                     properties.cmbAMode->currentText());
    lblRGBM->setText(properties.cmbRGBM->currentText());
    lblSacRate->setText(properties.txtSACRate->text() + QStringLiteral(" l/min"));
    lblMaxDepth->setText(QString::number(m_plan->GetMaxDepth(), 'f', 1) + QStringLiteral(" m"));
    lblDiveTime->setText(QString::number(m_plan->GetDiveTime() / 60) + QStringLiteral(" min"));
    StatusPanels[3]->setText(QStringLiteral("AVG: ") +
                             QString::number(m_plan->GetAverageDepth(false), 'f', 1));
}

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

void TfrmSimulator::Splitter1Moved()
{
    if (panLeft->width() < MinimumLeftWidth)
        SetPanelLeftWidth(MinimumLeftWidth);
    m_leftWidth = panLeft->width();
}

void TfrmSimulator::panTitleClick()
{
    const int collapsed = panTitle->height() + 4;
    panDiveProperties->setFixedHeight(panDiveProperties->height() <= collapsed ? DivePropertiesOpenHeight
                                                                               : collapsed);
}

bool TfrmSimulator::eventFilter(QObject *watched, QEvent *event)
{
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
    if (event->type() == QEvent::KeyRelease && watched == dxProfile)
        dxProfileKeyUp();
    // The time axis' pixel offsets follow the chart's width.
    if (event->type() == QEvent::Resize && watched == Chart1)
        UpDown1Change();
    return QMainWindow::eventFilter(watched, event);
}

int TfrmSimulator::PanelLeftWidth() const
{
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
    m_leftWidth = std::max(MinimumLeftWidth, width);
    SplitterMain->setSizes({m_leftWidth, std::max(1, this->width() - m_leftWidth)});
}

void TfrmSimulator::SetPanelBottomHeight(int height)
{
    m_bottomHeight = std::max(100, height);
    Splitter1->setSizes({std::max(1, this->height() - m_bottomHeight), m_bottomHeight});
}

void TfrmSimulator::SetPanelChartRightWidth(int width)
{
    m_chartRightWidth = std::max(panChartRight->minimumWidth(), width);
    SplitterChartRight->setSizes({std::max(1, this->width() - m_chartRightWidth), m_chartRightWidth});
}

void TfrmSimulator::ApplyColour(const QColor &colour)
{
    m_colour = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace sondrel
