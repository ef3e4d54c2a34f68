// The profile chart frame's parts and their places, its construction and destruction, the bookmark
// icons, and the operations that only pass the main window's requests on.
#include "TfraDiveChart.h"

#include "BookmarkMarkers.h"
#include "GuardedCall.h"
#include "Simulator.h"
#include "VarvikSplitter.h"
#include "datastore/TNembo9Data.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace
{
const QColor TopColour(0x94, 0x90, 0x8B);
// The chart and the side panel start at this y in LayOut. The groups in the top panel are 4 pixels
// lower than it, 45, because the row around them has margins of 2 above and 2 below.
constexpr int TopHeight = 49;
// Used both as the splitter's thickness and in LayOut's arithmetic, so the bar and the gap left
// for it between chart and side panel stay equal.
constexpr int SplitterWidth = 6;

// The glyph of a show button: a small picture of what it shows.
QIcon ShowGlyph(int kind)
{
    // The shapes below use the pixel coordinates of this 20 by 20 square, with y growing
    // downwards; a change of size means redrawing each case.
    QPixmap picture(20, 20);
    // A new QPixmap has undefined content, so it must be filled before painting; transparency lets
    // the button's own face show around the shape.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0: { // depth: a blue profile
        QPainterPath path(QPointF(1, 3));
        path.lineTo(5, 14);
        path.lineTo(14, 15);
        path.lineTo(19, 3);
        // Closes the outline with a straight line from (19, 3) back to (1, 3), the surface above
        // the profile, so that the brush has an area to fill.
        path.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(70, 110, 220));
        p.drawPath(path);
        break;
    }
    case 1: // temperature: a thermometer
        p.setPen(QPen(QColor(200, 30, 30), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(8, 2, 4, 12), 2, 2);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QPointF(10, 15.5), 3.5, 3.5);
        p.drawRect(QRectF(9, 8, 2, 6));
        break;
    case 2: // air: a cylinder
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(240, 200, 40));
        p.drawRoundedRect(QRectF(6, 4, 8, 15), 3, 3);
        p.setBrush(Qt::darkGray);
        p.drawRect(QRectF(8.5, 1, 3, 3));
        break;
    case 3: // bookmarks: a flag
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(5, 2), QPointF(5, 19));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(40, 160, 60));
        p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(17, 6), QPointF(5, 10)}));
        break;
    default: // the instrument display
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(80, 84, 92));
        p.drawRoundedRect(QRectF(1, 3, 18, 14), 3, 3);
        p.setBrush(QColor(190, 208, 180));
        p.drawRect(QRectF(5, 5.5, 12, 9));
        break;
    }
    return QIcon(picture);
}

// Makes one fixed-size flat button, owned by its parent widget. The text is used only when the
// icon is null, so a caller passes one or the other. BuildTop passes an empty hint, since
// retranslateUi sets the tool tips.
QToolButton *SpeedButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon,
                         const QString &text = {})
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    if (!icon.isNull())
        button->setIcon(icon);
    else
        button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(26, 24);
    return button;
}

// Zoom and scroll buttons repeat their click while held: the first repeat after 50 ms, then every 1 ms.
QToolButton *RepeatButton(QWidget *parent, const char *name, const QIcon &icon, const QString &text)
{
    QToolButton *button = SpeedButton(parent, name, QString(), icon, text);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(50);
    button->setAutoRepeatInterval(1);
    return button;
}

// The title is set by the frame's retranslateUi.
QGroupBox *Group(QWidget *parent, const char *name)
{
    // The layout is installed on the group itself, so callers add their controls through
    // group->layout() and need no second pointer.
    auto *group = new QGroupBox(parent);
    group->setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(1);
    return group;
}
} // namespace

// Builds the three areas first, then sets fields, axis places and texts, and lays out last,
// because each later step works on widgets that the Build methods create. The proxy is bound to
// this frame in the initialiser list, so it is complete when its address goes to the publisher.
TfraDiveChart::TfraDiveChart(QWidget *owner)
    : QFrame(owner), m_proxy(this, &TfraDiveChart::OnRecalculateCylinderInfos)
{
    // 1. The observer is attached from here to the destructor.
    RecalculateCylinderInfosPublisherLock();
    RecalculateCylinderInfosPublisher()->attach(&m_proxy);
    setObjectName(QStringLiteral("fraDiveChart"));
    // Qt holds back the resize event of a widget that is not shown yet, so this does not run
    // LayOut before the parts exist. The size is what the LayOut call at the end of the
    // constructor works with.
    resize(820, 420);
    BuildTop();
    BuildChart();
    BuildSide();

    // 2.
    GasModeCopy = -1;
    PlayerTimer = new QTimer(this);
    PlayerTimer->setObjectName(QStringLiteral("PlayerTimer"));
    PlayerTimer->stop();
    // The timer passes itself as the sender. The player buttons and the speed box call the same
    // handler, which can tell a tick from a click only by that pointer.
    connect(PlayerTimer, &QTimer::timeout, this, [this] { ChartPlayerHandler(PlayerTimer); });
    OnHoldRefresh = nullptr;
    OnDataChanged = nullptr;
    // -1 stands for no slot; RefreshDataSets passes over a slot with this value.
    BookmarkSlot = -1;
    HeaderSlot = -1;
    DrawnLogIds.clear();
    m_drawnDives.clear();
    DrawnCount = 0;
    Simulator = std::make_unique<TSimulator>();
    ClickMovesCursor = true;
    PressureSeriesPos = TemperatureSeriesPos = SacSeriesPos = DepthSeriesPos = 0;

    // 3. Margins and the axis places of the constructor.
    ChartDiveLog->SetMargins(75, 60);
    // The bands are stacked along one scale: depth 0 to 56, temperature 60 to 76, pressure and SAC
    // both 83 to 99. The last two can share a band because BuildChart puts the SAC axis on the
    // other side.
    ChartDiveLog->Axis(DepthAxis).SetPositions(0, 56);
    ChartDiveLog->BottomAxis().SetPositions(2, 98);
    ChartDiveLog->Axis(TemperatureAxis).SetPositions(60, 76);
    ChartDiveLog->Axis(PressureAxis).SetPositions(83, 99);
    ChartDiveLog->Axis(SacAxis).SetPositions(83, 99);

    // The empty chart's depth and time axes, and the display's captions in the default units, until the
    // first drawing or the log-in's empty chart.
    ChartDiveLog->Axis(DepthAxis).SetMinMax(0, 10);
    ChartDiveLog->BottomAxis().SetMinMax(0, 0);
    // The Build methods leave most texts empty, so this call gives the frame its first captions.
    // It must follow all three of them, as it writes to the top panel, the menu, the chart axes
    // and the display.
    retranslateUi();

    // 4.
    try {
        // An exception leaving a constructor means the destructor never runs, and with it the
        // detach of m_proxy from the publisher. Therefore a failure here must not pass beyond this
        // block.
        SetEmptyTissueChart();
    } catch (...) {
        // Already shown by SetEmptyTissueChart; a frame that cannot empty its tissue chart still stands.
    }
    // Places the parts for the size set above; until now they have only their default geometry.
    LayOut();
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes to the
// base class afterwards, whatever its type.
void TfraDiveChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// The one place for the frame's translated texts, run by the constructor and again on each
// language change. A new control with a text needs its line here, or it stays in the language it
// was made in or stays blank.
void TfraDiveChart::retranslateUi()
{
    lblDiveLog->setText(tr("  Dive graph"));
    const std::pair<QToolButton *, QString> hints[] = {
        {btnShowDepth, tr("Show/hide depth")},
        {btnShowTemp, tr("Show/Hide temperature")},
        {btnShowAir, tr("Show/hide air pressure")},
        {btnShowBookmarks, tr("Show/hide  bookmarks")},
        {btnShowDC, tr("Show/hide  Dive Computer display")},
        {btnZoomOut, tr("Zoom Out")},
        {btnReset, tr("Reset")},
        {btnZoomIn, tr("Zoom In")},
        {btnScrollLeft, tr("Scroll Left")},
        {btnScrollRight, tr("Scroll Right")},
        {btnToBeginning, tr("To beginning")},
        {btnStop, tr("Stop")},
        {btnPlay, tr("Play")},
        {btnPause, tr("Pause")},
        {btnToEnd, tr("To end")},
    };
    for (const auto &[button, hint] : hints)
        button->setToolTip(hint);
    GroupBoxDepthScale->setTitle(tr(" Depth scale "));
    DepthScaleCheckBox->setText(tr("Auto:"));
    grpZoom->setTitle(tr(" Zoom "));
    GroupBox1->setTitle(tr(" Player "));
    // One entry for each item BuildTop puts into the box. The loop runs to the box's count, so an
    // added speed needs an entry here too, or the index runs past the array. Replacing the text
    // leaves the chosen index alone, so a language change does not alter the speed.
    const QString speeds[] = {tr("1 x"), tr("2 x"), tr("4 x"), tr("8 x")};
    for (int i = 0; i < cmbPlayerSpeed->count(); ++i)
        cmbPlayerSpeed->setItemText(i, speeds[i]);
    // The combo box renews only its preferred width for new texts; its least width must follow too.
    cmbPlayerSpeed->setMinimumWidth(cmbPlayerSpeed->sizeHint().width());
    mnuAddgaschange->setText(tr("Add gas change"));
    DeleteBookmark->setText(tr("Delete Bookmark"));
    ChartDiveLog->BottomAxis().SetTitle(tr("DIVE TIME"));
    ShowAxisTitles();
    // A queued replot waits for the event loop and merges with others already waiting. In the
    // constructor it therefore draws after LayOut has given the chart its size.
    ChartDiveLog->replot(QCustomPlot::rpQueuedReplot);
}

// Takes the frame down in an order that keeps callbacks out: the timer first, then the chart's
// contents, then the simulator, and last the publisher's link. The detach has to happen here,
// while m_proxy still exists, because the publisher was given its address.
TfraDiveChart::~TfraDiveChart()
{
    GuardedCall("TfraDiveChart::~TfraDiveChart -> ", [this] {
        // Once the timer is gone no tick can call ChartPlayerHandler on a frame half taken down.
        // Deleting it early is compatible with the frame being its parent, since a deleted QObject
        // removes itself from its parent's children.
        delete PlayerTimer;
        PlayerTimer = nullptr;
        ChartDiveLog->ClearAxes();
        DrawnLogIds.clear();
        // The series belong to the chart, which frees them with itself.
        m_drawnDives.clear();
        Simulator.reset();
    });
    RecalculateCylinderInfosPublisherLock();
    RecalculateCylinderInfosPublisher()->detach(&m_proxy);
}

// Fills the top row from left to right in the order of the addWidget calls: caption, show buttons,
// a stretch, then the depth scale, zoom and player groups. Signals are connected after the
// starting states are set, so building the row does not set off the handlers.
void TfraDiveChart::BuildTop()
{
    PanTop = new QFrame(this);
    PanTop->setObjectName(QStringLiteral("PanTop"));
    // Without this a plain child frame does not paint its Window colour, and the grey set below
    // would not appear.
    PanTop->setAutoFillBackground(true);
    QPalette palette = PanTop->palette();
    palette.setColor(QPalette::Window, TopColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    PanTop->setPalette(palette);
    auto *row = new QHBoxLayout(PanTop);
    row->setContentsMargins(0, 2, 4, 2);
    row->setSpacing(4);

    lblDiveLog = new QLabel(PanTop);
    lblDiveLog->setObjectName(QStringLiteral("lblDiveLog"));
    QFont captionFont(QStringLiteral("Tahoma"), 10);
    captionFont.setBold(true);
    lblDiveLog->setFont(captionFont);
    row->addWidget(lblDiveLog);

    auto *shows = new QWidget(PanTop);
    auto *showRow = new QHBoxLayout(shows);
    showRow->setContentsMargins(0, 0, 0, 0);
    showRow->setSpacing(1);
    // The table holds the addresses of the member pointers, not the pointers, because the buttons
    // do not exist yet; the loop creates each one and stores it in its member. The number is the
    // kind that ShowGlyph draws.
    const struct {
        QToolButton **button;
        const char *name;
        int glyph;
    } showButtons[] = {
        {&btnShowDepth, "btnShowDepth", 0},         {&btnShowTemp, "btnShowTemp", 1},
        {&btnShowAir, "btnShowAir", 2},             {&btnShowBookmarks, "btnShowBookmarks", 3},
        {&btnShowDC, "btnShowDC", 4},
    };
    for (const auto &b : showButtons) {
        *b.button = SpeedButton(shows, b.name, QString(), ShowGlyph(b.glyph));
        (*b.button)->setCheckable(true);
        (*b.button)->setChecked(true);
        showRow->addWidget(*b.button);
    }
    // Qt emits clicked after a checkable button has changed its state, so the handlers can read
    // the new state with isChecked. Changing the button by setChecked emits no clicked, so code
    // that does so must call the matching Show method itself.
    connect(btnShowDepth, &QToolButton::clicked, this, [this] { btnShowDepthClick(btnShowDepth); });
    connect(btnShowTemp, &QToolButton::clicked, this, [this] { btnShowTempClick(btnShowTemp); });
    connect(btnShowAir, &QToolButton::clicked, this, [this] { btnShowAirClick(btnShowAir); });
    connect(btnShowBookmarks, &QToolButton::clicked, this,
            [this] { btnShowBookmarksClick(btnShowBookmarks); });
    connect(btnShowDC, &QToolButton::clicked, this, [this] { btnShowDCClick(btnShowDC); });
    row->addWidget(shows);
    // Takes up the spare width, which keeps the show buttons at the left and the three groups at
    // the right edge.
    row->addStretch(1);

    // The groups' titles and controls stand in the panel's white on its grey.
    GroupBoxDepthScale = Group(PanTop, "GroupBoxDepthScale");
    DepthScaleCheckBox = new QCheckBox(GroupBoxDepthScale);
    DepthScaleCheckBox->setObjectName(QStringLiteral("DepthScaleCheckBox"));
    DepthScaleCheckBox->setChecked(true);
    DepthSpinEdit = new QSpinBox(GroupBoxDepthScale);
    DepthSpinEdit->setObjectName(QStringLiteral("DepthSpinEdit"));
    // A QSpinBox ends at 99 by default, so the wider limit must be set explicitly.
    DepthSpinEdit->setMaximum(1000);
    // Matches the ticked automatic scale above: the box starts disabled while the depth scale is
    // automatic.
    DepthSpinEdit->setEnabled(false);
    DepthSpinEdit->setFixedWidth(56);
    GroupBoxDepthScale->layout()->addWidget(DepthScaleCheckBox);
    GroupBoxDepthScale->layout()->addWidget(DepthSpinEdit);
    connect(DepthScaleCheckBox, &QCheckBox::clicked, this,
            [this] { DepthScaleCheckBoxClick(DepthScaleCheckBox); });
    // Unlike clicked, valueChanged is also emitted when code sets a different value, so
    // DepthSpinEditChange runs then as well.
    connect(DepthSpinEdit, &QSpinBox::valueChanged, this, [this] { DepthSpinEditChange(DepthSpinEdit); });
    // Sends the spin box's events through eventFilter first, which takes the left and right arrow
    // keys from it.
    DepthSpinEdit->installEventFilter(this);
    row->addWidget(GroupBoxDepthScale);

    QStyle *style = this->style();
    grpZoom = Group(PanTop, "grpZoom");
    btnZoomOut = RepeatButton(grpZoom, "btnZoomOut", {}, QStringLiteral("\u2212"));
    btnReset = SpeedButton(grpZoom, "btnReset", QString(), {}, QStringLiteral("1:1"));
    btnZoomIn = RepeatButton(grpZoom, "btnZoomIn", {}, QStringLiteral("+"));
    btnScrollLeft = RepeatButton(grpZoom, "btnScrollLeft", style->standardIcon(QStyle::SP_ArrowLeft), {});
    btnScrollRight = RepeatButton(grpZoom, "btnScrollRight", style->standardIcon(QStyle::SP_ArrowRight), {});
    for (QToolButton *b : {btnZoomOut, btnReset, btnZoomIn, btnScrollLeft, btnScrollRight})
        grpZoom->layout()->addWidget(b);
    row->addWidget(grpZoom);

    GroupBox1 = Group(PanTop, "GroupBox1");
    btnToBeginning =
        SpeedButton(GroupBox1, "btnToBeginning", QString(), style->standardIcon(QStyle::SP_MediaSkipBackward));
    btnStop = SpeedButton(GroupBox1, "btnStop", QString(), style->standardIcon(QStyle::SP_MediaStop));
    btnPlay = SpeedButton(GroupBox1, "btnPlay", QString(), style->standardIcon(QStyle::SP_MediaPlay));
    btnPause = SpeedButton(GroupBox1, "btnPause", QString(), style->standardIcon(QStyle::SP_MediaPause));
    btnToEnd = SpeedButton(GroupBox1, "btnToEnd", QString(), style->standardIcon(QStyle::SP_MediaSkipForward));
    cmbPlayerSpeed = new QComboBox(GroupBox1);
    cmbPlayerSpeed->setObjectName(QStringLiteral("cmbPlayerSpeed"));
    // Four empty items fix the number of speeds and their indexes; retranslateUi writes the texts
    // into them by index.
    cmbPlayerSpeed->addItems({QString(), QString(), QString(), QString()});
    // As wide as its choices in the language in force.
    cmbPlayerSpeed->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbPlayerSpeed->setCurrentIndex(0);
    // Play and Pause share one place: one of them shows at a time.
    btnPause->hide();
    // The list type is spelled out because the list mixes tool buttons and a combo box, from which
    // no common element type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{btnToBeginning, btnStop, btnPlay, btnPause, btnToEnd,
                                                       cmbPlayerSpeed})
        GroupBox1->layout()->addWidget(w);
    row->addWidget(GroupBox1);
    // Ties each repeating button to its click handler and to the handler for letting go. The reset
    // button is not here because it does not repeat and has no such second handler.
    const struct {
        QToolButton *button;
        void (TfraDiveChart::*click)(QObject *);
        void (TfraDiveChart::*up)();
    } zoomButtons[] = {
        {btnZoomIn, &TfraDiveChart::btnZoomInClick, &TfraDiveChart::btnZoomInMouseUp},
        {btnZoomOut, &TfraDiveChart::btnZoomOutClick, &TfraDiveChart::btnZoomOutMouseUp},
        {btnScrollLeft, &TfraDiveChart::btnScrollLeftClick, &TfraDiveChart::btnScrollLeftMouseUp},
        {btnScrollRight, &TfraDiveChart::btnScrollRightClick, &TfraDiveChart::btnScrollRightMouseUp},
    };
    for (const auto &z : zoomButtons) {
        // The lambdas outlive this method while the table does not, so they capture these copies
        // and not the loop's reference z.
        QToolButton *button = z.button;
        const auto click = z.click;
        const auto up = z.up;
        // Runs once for each repeat while the button is held. At the final release Qt emits
        // released before clicked, so the up handler runs ahead of the last click.
        connect(button, &QToolButton::clicked, this, [this, button, click] { (this->*click)(button); });
        // A held button repeats press, release and click; only the last release lets go.
        connect(button, &QToolButton::released, this, [this, button, up] {
            if (!button->isDown())
                (this->*up)();
        });
    }
    connect(btnReset, &QToolButton::clicked, this, [this] { btnResetClick(btnReset); });
    // Each button passes itself as the sender, which is how the shared handler knows what was
    // pressed.
    for (QToolButton *b : {btnToBeginning, btnStop, btnPlay, btnPause, btnToEnd})
        connect(b, &QToolButton::clicked, this, [this, b] { ChartPlayerHandler(b); });
    // Connected only after the items and the starting index are set, since both can change the
    // index and would call the player handler during construction.
    connect(cmbPlayerSpeed, &QComboBox::currentIndexChanged, this,
            [this] { ChartPlayerHandler(cmbPlayerSpeed); });
    for (QGroupBox *g : {GroupBoxDepthScale, grpZoom, GroupBox1}) {
        // Reuses the panel's palette, with its white WindowText, for the group titles and the
        // labels inside.
        g->setPalette(palette);
        g->setFixedHeight(TopHeight - 4);
    }
}

// Creates the chart, then its axes, event callbacks, tools, marker pictures and popup menu. The
// callbacks only translate the chart's events into calls of the frame's handlers. The axes come
// first because the rest of the method addresses them by index.
void TfraDiveChart::BuildChart()
{
    ChartDiveLog = new platform::ProfileChart(this);
    ChartDiveLog->setObjectName(QStringLiteral("ChartDiveLog"));
    // The four custom axes, by index.
    for (int i = 0; i < 4; ++i)
        ChartDiveLog->AddAxis();
    // The titles are set by ShowAxisTitles.
    platform::ChartValueAxis &temperature = ChartDiveLog->Axis(TemperatureAxis);
    temperature.SetLabelFormat(QStringLiteral("0"));
    platform::ChartValueAxis &pressure = ChartDiveLog->Axis(PressureAxis);
    pressure.SetLabelFormat(QStringLiteral("0"));
    platform::ChartValueAxis &sac = ChartDiveLog->Axis(SacAxis);
    sac.SetLabelFormat(QStringLiteral("0.#"));
    // Pressure and SAC occupy the same band, so the SAC scale goes to the opposite side, and its
    // red title tells the two apart.
    sac.SetOtherSide(true);
    sac.SetTitleColor(Qt::red);
    platform::ChartValueAxis &depth = ChartDiveLog->Axis(DepthAxis);
    depth.SetLabelFormat(QStringLiteral("0.#"));
    // Depth grows downwards: 0 stands at the top of the band and the deepest value at the bottom.
    depth.SetInverted(true);
    // The index is captured by value, so each axis reports its own number from AxisIndex. The time
    // axis below reports -1, which none of the four uses, and one handler serves all five.
    for (int i = 0; i < 4; ++i)
        ChartDiveLog->Axis(i).OnGetLabel = [this, i](double value, QString &text) {
            ChartDiveLogGetAxisLabel(i, value, text);
        };
    platform::ChartTimeAxis &bottom = ChartDiveLog->BottomAxis();
    bottom.OnGetLabel = [this](double value, QString &text) { ChartDiveLogGetAxisLabel(-1, value, text); };
    // Labels at least 50 pixels apart.
    ChartDiveLog->xAxis->ticker()->setTickCount(std::max(2, ChartDiveLog->width() / 50));

    // The chart's events.
    ChartDiveLog->OnClickSeries = [this](platform::ChartSeries *series, int index, Qt::MouseButton button,
                                         QPoint) { ChartDiveLogClickSeries(series, index, button); };
    ChartDiveLog->OnClickBackground = [this](Qt::MouseButton button, QPoint) {
        ChartDiveLogClickBackground(button);
    };
    ChartDiveLog->OnClick = [this] { ChartDiveLogClick(); };
    ChartDiveLog->OnMouseMove = [this](QPoint pos) { ChartDiveLogMouseMove(pos); };
    ChartDiveLog->OnMouseDown = [this](Qt::MouseButton button, QPoint pos) {
        // Stored before the handler is called, so that code reached from the press already sees
        // the right button.
        m_lastButton = button;
        ChartDiveLogMouseDown(button, pos);
    };
    ChartDiveLog->OnMouseUp = [this](Qt::MouseButton button, QPoint pos) {
        ChartDiveLogMouseUp(button, pos);
    };
    ChartDiveLog->OnMouseWheel = [this](int, bool &handled) { ChartDiveLogMouseWheel(handled); };
    // The key handler takes 37 for left and 39 for right, the same two numbers that eventFilter
    // passes on. Other keys are dropped here.
    ChartDiveLog->OnKeyDown = [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Left)
            ChartDiveLogKeyDown(37);
        else if (key == Qt::Key_Right)
            ChartDiveLogKeyDown(39);
    };
    ChartDiveLog->OnAfterDraw = [this] { ChartDiveLogAfterDraw(); };
    ChartDiveLog->OnBeforeDrawSeries = [this] { ChartDiveLogBeforeDrawSeries(); };

    // The chart hands out its tools by reference and the frame keeps just their addresses, so
    // these pointers must not be used once the chart is gone.
    ChartTool1 = &ChartDiveLog->Cursor();
    ChartTool1->SetFollowMouse(true);
    ChartTool1->SetPen(QPen(QColor(Qt::lightGray), 1, Qt::DotLine));
    ChartTool2 = &ChartDiveLog->Nearest();
    ChartTool2->SetFrame(Qt::cyan, 3, 8);
    ChartTool3 = &ChartDiveLog->AddMarksTip();
    ChartTool3->OnGetText = [this](platform::ChartSeries *, int index, QString &text) {
        text = ChartTool3GetText(index);
    };
    ChartTool4 = &ChartDiveLog->AddMarksTip();
    // This tip starts switched off, as do ChartTool5 and toolSelect, while ChartTool3 is left as
    // the chart creates it.
    ChartTool4->SetActive(false);
    ChartTool4->OnGetText = [this](platform::ChartSeries *, int, QString &text) { ChartTool4GetText(text); };
    // Hovering over a simulation's profile simulates at the point nearest the mouse; dragging moves it.
    ChartTool2->OnChange = [this](int index) { ChartTool2Change(index); };
    ChartTool1->OnChange = [this](double) { ChartTool1Change(); };
    ChartTool5 = &ChartDiveLog->Annotation();
    ChartTool5->SetActive(false);
    toolSelect = &ChartDiveLog->ColorLine();
    toolSelect->SetActive(false);
    // Array positions start at 0 and marker numbers at 1, so position 0 gets marker 1 and position
    // 7 gets marker 8.
    for (int i = 0; i < 8; ++i)
        imgMark[i] = bookmarks::MarkerPicture(i + 1);

    PopupMenuChart = new QMenu(this);
    PopupMenuChart->setObjectName(QStringLiteral("PopupMenuChart"));
    mnuAddgaschange = PopupMenuChart->addAction(QString());
    mnuAddgaschange->setObjectName(QStringLiteral("mnuAddgaschange"));
    mnuAddgaschange->setVisible(false);
    DeleteBookmark = PopupMenuChart->addAction(QString());
    DeleteBookmark->setObjectName(QStringLiteral("DeleteBookmark"));
    DeleteBookmark->setVisible(false);
    connect(DeleteBookmark, &QAction::triggered, this, [this] {
        GuardedCall("TfraDiveChart::DeleteBookmarkClick -> ", [this] { DeleteBookmarkClick(); });
    });
    // The gas change shows no message of its own: a failure reaches the program's exception display.
    connect(mnuAddgaschange, &QAction::triggered, this,
            [this] { GuardedCall("", [this] { mnuAddgaschangeClick(); }); });
    // The lambda captures nothing because PopupFlag is static. Closing the menu of one frame
    // therefore clears the flag for the other frames in the process as well.
    connect(PopupMenuChart, &QMenu::aboutToHide, this, [] { PopupFlag = false; });
}

// Creates the splitter and the panel beside the chart. The panel has no layout object; LayOut sets
// the geometry of its three children by hand, so a new child needs its place there.
void TfraDiveChart::BuildSide()
{
    Splitter2 = new TVarvikSplitter(this, alRight);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->SetThickness(SplitterWidth);
    Splitter2->MinSize = 100;
    // The splitter keeps no width of its own: it reads m_dcWidth here and writes it back through
    // the setter below, whose LayOut call moves panel, bar and chart together. MinSize belongs to
    // the splitter; LayOut itself accepts any width from 0.
    Splitter2->ControlSize = [this] { return m_dcWidth; };
    Splitter2->SetControlSize = [this](int width) {
        m_dcWidth = width;
        LayOut();
    };

    panDCDisplay = new QFrame(this);
    panDCDisplay->setObjectName(QStringLiteral("panDCDisplay"));
    fraDiveComputer1 = new TfraDiveComputer(panDCDisplay);
    fraDiveComputer1->setObjectName(QStringLiteral("fraDiveComputer1"));
    fraTissue1 = new TfraTissue(panDCDisplay);
    fraTissue1->setObjectName(QStringLiteral("fraTissue1"));
    // The column count and the two column numbers must agree with DrawnItemsColumn.
    grdDrawnItems = new platform::CheckTreeList(panDCDisplay, 4, colCheckBox, colColoredBox);
    grdDrawnItems->setObjectName(QStringLiteral("grdDrawnItems"));
    grdDrawnItems->setHeaderHidden(true);
    // The id column is hidden and not left out, so the other columns keep their numbers and a row
    // still has a place for its id.
    grdDrawnItems->setColumnHidden(colActivityID, true);
    grdDrawnItems->setColumnWidth(colCheckBox, 22);
    grdDrawnItems->setColumnWidth(colColoredBox, 22);
    // LayOut sets the list's geometry even while it is hidden, so showing it later needs no new
    // layout.
    grdDrawnItems->hide();
    grdDrawnItems->OnCustomDrawCell = [this](QPainter &painter, const QRect &cell, int row, int column) {
        grdDrawnItemsCustomDrawCell(painter, cell, row, column);
    };
    grdDrawnItems->OnFocusedRowChanged = [this](int) { grdDrawnItemsChangeNode(); };
    grdDrawnItems->OnToggle = [this](int, bool checked) {
        colCheckBoxToggleClick(platform::CheckTreeList::CheckText(checked), checked);
    };
}

bool TfraDiveChart::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys in the depth spin edit move the chart's cursor, as in the chart.
    if (watched == DepthSpinEdit && event->type() == QEvent::KeyPress) {
        // The cast is valid only because the condition has already checked that this is a key
        // press.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            DepthSpinEditKeyDown(key == Qt::Key_Left ? 37 : 39);
            // Returning true ends the event here, so the spin box does not also move its text
            // cursor. Other keys fall through to the base class and edit the number as usual.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TfraDiveChart::DepthSpinEditKeyDown(int key)
{
    ChartDiveLogKeyDown(key);
}

void TfraDiveChart::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    LayOut();
}

// Places the top panel, the side panel with its splitter, and the chart by hand. It runs after a
// resize, a splitter move and a change of the side panel's visibility. Example: at width 820 and
// m_dcWidth 197 the panel starts at x 623, the splitter at 617, and the chart is 617 wide.
void TfraDiveChart::LayOut()
{
    PanTop->setGeometry(0, 0, width(), TopHeight);
    const int top = TopHeight;
    // A frame lower than the top panel would give a negative height; 0 is used then.
    const int height = std::max(0, this->height() - top);
    int chartWidth = width();
    // isVisibleTo asks whether the panel would show if the frame did. A plain isVisible is false
    // before the frame is on screen, and the constructor's call would leave out the panel.
    if (panDCDisplay->isVisibleTo(this)) {
        // The wanted width is limited only for this pass. m_dcWidth keeps its value, so a frame
        // made narrow and then wide again gets its old panel width back. The inner max keeps the
        // upper bound from falling below 0, which std::clamp requires.
        const int side = std::clamp(m_dcWidth, 0, std::max(0, width() - SplitterWidth));
        panDCDisplay->setGeometry(width() - side, top, side, height);
        Splitter2->setGeometry(width() - side - SplitterWidth, top, SplitterWidth, height);
        chartWidth = std::max(0, width() - side - SplitterWidth);
        fraDiveComputer1->move(0, 0);
        fraTissue1->setGeometry(0, fraDiveComputer1->height() + 2, side, 174);
        // QRect's bottom() is the last row inside the rectangle, one less than y plus height, so
        // adding 3 leaves a gap of 2 pixels, the same as above the tissue chart.
        const int listTop = fraTissue1->geometry().bottom() + 3;
        grdDrawnItems->setGeometry(0, listTop, side, std::max(0, height - listTop));
    }
    ChartDiveLog->setGeometry(0, top, chartWidth, height);
    // Integer steps: a width of 617 gives 12 after the first division and 6 after the second,
    // about one tick for each 100 pixels. At least 2 are always asked for, even for a chart of
    // width 0.
    ChartDiveLog->xAxis->ticker()->setTickCount(std::max(2, chartWidth / 50 / 2));
}

// Stores the pointer without taking ownership. Until it is set, RefreshDataSets and the
// record-stepping methods below find null and do nothing.
void TfraDiveChart::SetDB(TNembo9Data *dataModule)
{
    DataModule = dataModule;
}

void TfraDiveChart::btnShowDepthClick(QObject *)
{
    ShowDepth();
}

void TfraDiveChart::btnShowDCClick(QObject *)
{
    ShowDC();
}

void TfraDiveChart::btnShowTissueClick(QObject *) {}

void TfraDiveChart::PanTopClick(QObject *) {}

// Reads the button's state and does not flip it, so it can be called at any time to bring the
// panel into line. The visibility must change before LayOut, which decides from it whether the
// chart gets the full width.
void TfraDiveChart::ShowDC()
{
    GuardedCall("TfraDiveChart::ShowDC -> ", [this] {
        const bool show = btnShowDC->isChecked();
        panDCDisplay->setVisible(show);
        Splitter2->setVisible(show);
        LayOut();
    });
}

// Refreshes the samples, bookmarks and header data sets one after another, each only when its slot
// is set. It redraws nothing itself.
void TfraDiveChart::RefreshDataSets()
{
    GuardedCall("TfraDiveChart::RefreshDataSets -> ", [this] {
        if (!DataModule)
            return;
        if (DataModule->ChartSamplesSlot > 0)
            DataModule->RefreshDataSet1(DataModule->ChartSamplesSlot);
        if (BookmarkSlot > 0)
            DataModule->RefreshDataSet1(BookmarkSlot);
        if (HeaderSlot > 0)
            DataModule->RefreshDataSet1(HeaderSlot);
    });
}

// Steps the record of the tree's data set and leaves the drawing as it is; without a data module
// or a tree slot it does nothing.
void TfraDiveChart::ShowPrevLog()
{
    GuardedCall("TfraDiveChart::ShowPrevLog -> ", [this] {
        if (DataModule && DataModule->TreeSlot >= 0)
            DataModule->PrevDataSetRecord(DataModule->TreeSlot);
    });
}

void TfraDiveChart::ShowNextLog()
{
    GuardedCall("TfraDiveChart::ShowNextLog -> ", [this] {
        if (DataModule && DataModule->TreeSlot >= 0)
            DataModule->NextDataSetRecord(DataModule->TreeSlot);
    });
}

void TfraDiveChart::SpeedButton1Click(QObject *)
{
    GuardedCall("Next sample:", [this] {
        if (DataModule && DataModule->ChartSamplesSlot >= 0)
            DataModule->PrevDataSetRecord(DataModule->ChartSamplesSlot);
    });
}
