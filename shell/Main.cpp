// Construction, layout and tear-down of the main window (see the header).
#include "Main.h"

#include "Application.h"
#include "FraLogs.h"
#include "FunctorReceiver.h"
#include "GuardedCall.h"
#include "TfraDiveChart.h"
#include "VarvikSplitter.h"
#include "datastore/TNembo9Data.h"
#include "platform/ClassLibraryColour.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

TfrmMain *frmMain = nullptr;
std::function<void(TfrmMain &)> TfrmMain::FrameInstaller;

namespace
{

constexpr int leftSplitterWidth = 6;
constexpr int bottomSplitterHeight = 7;
constexpr int bottomTitleHeight = 22;

void Paint(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

template <class W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The client area and the right side lay their panels out as the class library's aligned panels did:
// the left column and the bottom panel keep their sizes, the rest takes what remains.
class TAlignedClient : public QWidget
{
public:
    TAlignedClient(QWidget *parent, std::function<void()> layout)
        : QWidget(parent), m_layout(std::move(layout))
    {
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_layout(); }

private:
    std::function<void()> m_layout;
};

} // namespace

TfrmMain::TfrmMain(QWidget *owner) : QMainWindow(owner)
{
    // 1. The form and its controls.
    BuildForm();
    // 2, 3. The pages on their tab sheets, made by the program (a sheet without a page stands empty).
    if (FrameInstaller)
        FrameInstaller(*this);
    // The dialogs of the menu commands, made by the program as well.
    if (CommandInstaller)
        CommandInstaller(*this);
    EnableCommands();
    // 4.
    ReLoginActive = false;
    FirstActivation = true;
    // 5.
    setWindowTitle(Application.Title);
    // 6.
    CreateDataModule();
    WireChart();
    // 7 to 10. Of the frames that take image lists and callbacks, the window has the logbook tree panel,
    // whose resize callback BuildForm installed; the one sizing of the left column follows.
    ResizeLeftFrames(this);
    // 11.
    SelectedIds.clear();
    SelectedTypes.clear();
    SelectedLinkIds.clear();
    SelectedTitles.clear();
    // 12.
    SetActivePage(tabUser1);
    // 13. Functors that worker threads post run on this window's thread.
    FunctorReceiver = std::make_unique<TFunctorReceiver>();
    FunctorReceiver->Install();
}

TfrmMain::~TfrmMain()
{
    // No functor posted from now on reaches a window that is losing its data module.
    FunctorReceiver.reset();
    GuardedCall("TfrmMain::~TfrmMain -> ", [this] {
        SelectedIds.clear();
        SelectedTypes.clear();
        SelectedLinkIds.clear();
        SelectedTitles.clear();
        // The pages and panels go before the data module: while they are taken down their editors lose
        // the focus and their handlers still reach the data sets.
        const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (const QPointer<QWidget> &child : QList<QPointer<QWidget>>(children.begin(), children.end()))
            delete child.data();
        DataModule.reset();
    });
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::CreateDataModule()
{
    bool ready = false;
    bool told = false;
    try {
        DataModule = std::make_unique<TNembo9Data>();
        ready = DataModule->DatabaseReady();
        told = DataModule->DamageTold();
    } catch (...) {
        ready = false;
    }
    if (!ready) {
        // Without a database nothing of the program can work: the message, then the start-up ends the
        // program with a failure status; the half-built window and its data module are freed on the way.
        // A damaged logbook was named with what to do, and a driver hint after it would mislead.
        const QString message = tr(
            "Data Access Problem - Please check your MDAC -drivers. More information from Varvik helpdesk");
        if (!told)
            platform::ShowMessage(message);
        throw TStartAborted(message.toStdString());
    }
}

void TfrmMain::BuildForm()
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    Paint(this, platform::ClassLibraryColour(15461355));
    setMinimumSize(800, 600);
    resize(DesignWidth, DesignHeight);
    move(0, 0);

    auto *client = new TAlignedClient(this, [this] { LayoutClient(); });
    Named(client, "ClientArea");
    setCentralWidget(client);

    PanelLeft = Named(new QWidget(client), "PanelLeft");
    PanelLeft->installEventFilter(this);
    fraLogs1 = Named(new TfraLogs(PanelLeft), "fraLogs1");
    fraLogs1->resize(DesignLeftWidth, 321);
    fraLogs1->ResizeCallback = [this](QObject *sender) { ResizeLeftFrames(sender); };
    LeftPanels[0] = {fraLogs1, &fraLogs1->Minimised};
    VarvikSplitter1 = Named(new TVarvikSplitter(client, alLeft), "VarvikSplitter1");
    VarvikSplitter1->SetThickness(leftSplitterWidth);
    panRight = Named(new TAlignedClient(client, [this] { LayoutRight(); }), "panRight");
    panRight->setFont(QFont(QStringLiteral("Tahoma"), 8));

    Panel1 = Named(new QLabel(panRight), "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fraDiveChart1 = Named(new TfraDiveChart(Panel1), "fraDiveChart1");
    fraDiveChart1->hide();
    // The depth button goes through the window, as the form routes it.
    QObject::disconnect(fraDiveChart1->btnShowDepth, &QToolButton::clicked, fraDiveChart1, nullptr);
    connect(fraDiveChart1->btnShowDepth, &QToolButton::clicked, this,
            [this] { fraDiveChart1btnShowDepthClick(fraDiveChart1->btnShowDepth); });
    Splitter1 = Named(new TVarvikSplitter(panRight, alBottom), "Splitter1");
    Splitter1->SetThickness(bottomSplitterHeight);

    panBottom = Named(new QWidget(panRight), "panBottom");
    panBottom->installEventFilter(this);
    lblBottomTitle = Named(new QLabel(panBottom), "lblBottomTitle");
    m_bottomTitle = [] { return tr("User"); };
    Paint(lblBottomTitle, platform::ClassLibraryColour(9146260));
    QFont titleFont(QStringLiteral("Tahoma"), 9);
    titleFont.setBold(true);
    lblBottomTitle->setFont(titleFont);
    QPalette titleColours = lblBottomTitle->palette();
    titleColours.setColor(QPalette::WindowText, Qt::white);
    lblBottomTitle->setPalette(titleColours);
    lblBottomTitle->setAlignment(Qt::AlignCenter);
    lblBottomTitle->setCursor(Qt::PointingHandCursor);
    lblBottomTitle->installEventFilter(this);
    btnBack = Named(new QPushButton(lblBottomTitle), "btnBack");
    btnBack->hide();
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });

    PagesBottom = Named(new QStackedWidget(panBottom), "PagesBottom");
    const std::pair<QWidget **, const char *> sheets[] = {
        {&tabLogList, "tabLogList"},
        {&tabBoat1, "tabBoat1"},
        {&tabUser1, "tabUser1"},
        {&tabGear1, "tabGear1"},
        {&tabLogDetails1, "tabLogDetails1"},
        {&tabOldDiveComputer1, "tabOldDiveComputer1"},
        {&tabRadorarirezi1, "tabRadorarirezi1"},
        {&tabSimuDetails1, "tabSimuDetails1"},
        {&tabDevice, "tabDevice"},
        {&tabSite, "tabSite"},
        {&tabLocation, "tabLocation"},
        {&tabActivePicture, "tabActivePicture"},
        {&tabActiveMovie, "tabActiveMovie"},
        {&tabVSTravelReport, "tabVSTravelReport"},
        {&tabDiveKit, "tabDiveKit"},
    };
    for (const auto &[sheet, name] : sheets) {
        *sheet = Named(new QWidget, name);
        PagesBottom->addWidget(*sheet);
    }

    // The bars size the column and the panel through the window, which keeps their sizes for the INI file.
    // The column's minimum is taken once all of its panels are in LeftPanels.
    VarvikSplitter1->MinSize = LeftColumnMinimum();
    VarvikSplitter1->ControlSize = [this] { return m_panelLeftWidth; };
    VarvikSplitter1->SetControlSize = [this](int width) { SetPanelLeftWidth(width); };
    // Dragged lower, the class library's splitter snapped the panel shut and the panel's resize handler
    // raised it to its folded height: the bar stops at that height.
    Splitter1->MinSize = FoldedHeight;
    Splitter1->ControlSize = [this] { return m_panBottomHeight; };
    Splitter1->SetControlSize = [this](int height) { SetPanelBottomHeight(height); };

    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    const int widths[] = {300, 250, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(StatusPanels[i]);
    }
    StatusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStatusBar(StatusBar1);

    // The items of the File and View menus that the page selection and the notifications switch; the
    // menu places them.
    mnuPrint = Named(new QAction(this), "mnuPrint");
    mnuPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuImportExport = Named(new QAction(this), "mnuImportExport");
    mnuSendToDAN = Named(new QAction(this), "mnuSendToDAN");
    mnuSearch = Named(new QAction(this), "mnuSearch");
    mnuSearch->setCheckable(true);
    mnuSearch->setVisible(false);
    BuildMenu();
    retranslateUi();
}

QWidget *TfrmMain::ActivePage() const
{
    return PagesBottom->currentWidget();
}

void TfrmMain::SetActivePage(QWidget *page)
{
    PagesBottom->setCurrentWidget(page);
}

int TfrmMain::PanelLeftWidth() const
{
    return m_panelLeftWidth;
}

int TfrmMain::PanelBottomHeight() const
{
    return m_panBottomHeight;
}

void TfrmMain::SetPanelLeftWidth(int width)
{
    m_panelLeftWidth = width;
    LayoutClient();
}

void TfrmMain::SetPanelBottomHeight(int height)
{
    m_panBottomHeight = height;
    LayoutRight();
    panBottomResize();
}

void TfrmMain::LayoutClient()
{
    const QWidget *area = centralWidget();
    const int left = std::max(0, m_panelLeftWidth);
    PanelLeft->setGeometry(0, 0, left, area->height());
    const int bar = VarvikSplitter1->Thickness();
    VarvikSplitter1->setGeometry(left, 0, bar, area->height());
    panRight->setGeometry(left + bar, 0, std::max(0, area->width() - left - bar), area->height());
}

void TfrmMain::LayoutRight()
{
    const int height = panRight->height();
    const int bottom = m_panBottomHeight;
    const int bar = Splitter1->Thickness();
    const int top = std::max(0, height - bottom - bar);
    Panel1->setGeometry(0, 0, panRight->width(), top);
    fraDiveChart1->setGeometry(Panel1->rect());
    Splitter1->setGeometry(0, top, panRight->width(), bar);
    panBottom->setGeometry(0, height - bottom, panRight->width(), bottom);
}

void TfrmMain::panBottomResize()
{
    GuardedCall("TfrmMain::panBottomResize -> ", [this] {
        if (m_panBottomHeight < FoldedHeight)
            SetPanelBottomHeight(FoldedHeight);
        lblBottomTitle->setGeometry(0, 0, panBottom->width(), bottomTitleHeight);
        btnBack->setGeometry(std::max(0, panBottom->width() - 80), 0, 75, bottomTitleHeight);
        PagesBottom->setGeometry(0, bottomTitleHeight, panBottom->width(),
                                 std::max(0, panBottom->height() - bottomTitleHeight));
    });
}

void TfrmMain::lblBottomTitleClick()
{
    GuardedCall("TfrmMain::lblBottomTitleClick -> ",
                [this] { SetPanelBottomHeight(m_panBottomHeight == 300 ? FoldedHeight : 300); });
}

void TfrmMain::btnBackClick()
{
    GuardedCall("TfrmMain::btnBackClick -> ", [this] { SetActivePage(tabLogList); });
}

std::array<int, 3> TfrmMain::LeftFrameHeights(int columnHeight, const std::array<int, 3> &minimised)
{
    int folded = 0;
    for (int m : minimised)
        folded += m != 0 ? 1 : 0;
    std::array<int, 3> heights{};
    for (int i = 0; i < 3; ++i)
        heights[i] = minimised[i] != 0 || folded == 3 ? FoldedHeight
                                                      : (columnHeight - FoldedHeight * folded) / (3 - folded);
    return heights;
}

int TfrmMain::LeftColumnMinimum() const
{
    int minimum = 0;
    for (const TLeftColumnPanel &panel : LeftPanels)
        if (panel.frame != nullptr)
            minimum = std::max(minimum, panel.frame->minimumWidth());
    return minimum;
}

void TfrmMain::ResizeLeftFrames(QObject *)
{
    GuardedCall("TMain::ResizeLeftFrames:", [this] {
        // Only once all three panels of the column exist.
        for (const TLeftColumnPanel &panel : LeftPanels)
            if (panel.frame == nullptr || panel.minimised == nullptr)
                return;
        const std::array<int, 3> heights =
            LeftFrameHeights(PanelLeft->height(),
                             {*LeftPanels[0].minimised, *LeftPanels[1].minimised, *LeftPanels[2].minimised});
        for (int i = 0; i < 3; ++i)
            LeftPanels[i].frame->resize(PanelLeft->width(), heights[i]);
        PlaceLeftFrames();
    });
}

void TfrmMain::PlaceLeftFrames()
{
    int top = 0;
    for (const TLeftColumnPanel &panel : LeftPanels) {
        if (panel.frame == nullptr)
            continue;
        panel.frame->setGeometry(0, top, PanelLeft->width(), panel.frame->height());
        top += panel.frame->height();
    }
}

void TfrmMain::FormResize()
{
    GuardedCall("TfrmMain::FormResize -> ", [this] { ResizeLeftFrames(this); });
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PanelLeft && event->type() == QEvent::Resize)
        GuardedCall("TfrmMain::PanelLeftResize -> ", [this] { PlaceLeftFrames(); });
    else if (watched == panBottom && event->type() == QEvent::Resize)
        panBottomResize();
    else if (watched == lblBottomTitle && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        lblBottomTitleClick();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void TfrmMain::fraDiveChart1btnShowDepthClick(QObject *sender)
{
    fraDiveChart1->btnShowDepthClick(sender);
}
