// Download wizard: the form and its six pages, the caption, the navigation between the pages, Cancel and
// Escape, help, and the tree notifications.
#include "TfrmDownloadWizard.h"

#include "DownloadWidgets.h"
#include "WaitCursor.h"

#include "FraTree.h"
#include "GuardedCall.h"
#include "ImageList.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/CheckedFormat.h"
#include "datastore/helpers/FixString.h"
#include "platform/FileOpener.h"
#include "platform/HelpFile.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

// Builds one modal window holding six stacked pages and walks it from search to final counts, with
// each button handler reading the page on show to decide which step to run. The constructor builds
// widgets, fills lists, hangs the three trees into their panels and only then sets the texts,
// because later parts use what earlier ones created. Visible texts are kept in m_texts as
// functions, so a language change evaluates them again. Long steps let events through, so
// m_stepRunning turns away clicks made meanwhile and a cancel is only noted in m_cancelPending.
// LogIndex owns its nodes at file scope, outside the form, and the destructor clears it.
std::map<int, std::unique_ptr<nodedata>> LogIndex;

// The hook runs before the base class opens the list, so entries it changes are already in place
// when the popup is sized and drawn. An unset hook is skipped, which leaves an ordinary combo box.
void TDropDownComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

namespace
{
// The picture on the left of each page: deep water over a sandy floor with the instrument's round face.
QPixmap PagePicture(int page)
{
    // Everything below is placed in fixed pixels of this 104 by 300 picture; only the page number
    // in the text differs from page to page.
    QPixmap picture(104, 300);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, 300);
    water.setColorAt(0, QColor(0x1E, 0x6F, 0xB8));
    water.setColorAt(0.75, QColor(0x0B, 0x2E, 0x5C));
    water.setColorAt(1, QColor(0x06, 0x1A, 0x36));
    painter.fillRect(picture.rect(), water);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 2));
    // Four waves come out, at y 20, 38, 56 and 74; the next value, 92, ends the loop.
    for (int y = 20; y < 90; y += 18) {
        QPainterPath wave;
        wave.moveTo(0, y);
        // Each pass draws one crest and one trough, 20 pixels in all. The last pass starts at x
        // 100 and ends at 120, beyond the right edge, so the wave is cut off by the picture and
        // leaves no gap.
        for (int x = 0; x <= 104; x += 20)
            wave.quadTo(x + 5, y - 5, x + 10, y), wave.quadTo(x + 15, y + 5, x + 20, y);
        painter.drawPath(wave);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    // The strap runs from y 120 to 240 around x 52, so its middle is (52, 180), the centre also
    // used for both circles and the text box. Moving one of them means moving all four.
    painter.drawRoundedRect(QRectF(42, 120, 20, 120), 6, 6);
    painter.setBrush(QColor(0x44, 0x44, 0x48));
    painter.drawEllipse(QPointF(52, 180), 36, 36);
    painter.setBrush(QColor(0xB8, 0xD8, 0xC8));
    painter.drawEllipse(QPointF(52, 180), 27, 27);
    painter.setPen(QColor(0x10, 0x30, 0x20));
    QFont digits(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the digits in proportion to the pixel-drawn face; a point size would grow
    // with the screen's resolution.
    digits.setPixelSize(16);
    digits.setBold(true);
    painter.setFont(digits);
    painter.drawText(QRectF(24, 160, 56, 40), Qt::AlignCenter, QStringLiteral("%1/6").arg(page));
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The bubbles rise to the right and grow: centre (20, 110) with radius 3 first, then (26, 96),
    // (32, 82) and finally (38, 68) with radius 6.
    for (int k = 0; k < 4; ++k)
        painter.drawEllipse(QPointF(20 + 6 * k, 110 - 14 * k), 3 + k, 3 + k);
    return picture;
}

// The parent owns the label. font() gives a copy, so the bold flag takes effect only through
// setFont.
QLabel *NewLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The add buttons under a tree: a plus and the kind of item they add (set with the texts), with the hint
// as tool tip.
QToolButton *NewAddButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The layout is made here although it is still empty, because the constructor later adds the tree
// through parent->layout(), which would be null without it.
QFrame *NewTreePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The model list's entries, drawn by the wizard.
class TModelItemDelegate : public QStyledItemDelegate
{
public:
    // The wizard is held by reference and not owned. The delegate is a child of the model combo
    // box, which itself belongs to the wizard.
    TModelItemDelegate(TfrmDownloadWizard &wizard, QObject *parent)
        : QStyledItemDelegate(parent), m_wizard(wizard)
    {
    }
    // The base class paint is not called, so the wizard's routine has to draw the whole entry,
    // background included. It receives only the rectangle and the row; the selected or hovered
    // state in option is not passed on.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        GuardedCall("TfrmDownloadWizard::cmbDCModelDrawItem -> ",
                    [&] { m_wizard.cmbDCModelDrawItem(painter, option.rect, index.row()); });
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width follows the text as usual, but each row is 16 pixels high whatever the font,
        // so cmbDCModelDrawItem has to fit its drawing into that height.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 16);
    }

private:
    TfrmDownloadWizard &m_wizard;
};

// The trees are given the address of this vector, not a copy. Being static it lives until the
// program ends, so the pointer stays good however long a tree holds on to it.
const std::vector<int> &WizardTypeOrder()
{
    static const std::vector<int> order{-1, 0, 43, 3, 37, 36};
    return order;
}
} // namespace

// The order matters: BuildForm creates the panels and menus that the trees are given, the lists
// are filled before retranslateUi renames their entries, and FormCreate comes last because the
// window title needs the format that retranslateUi sets.
TfrmDownloadWizard::TfrmDownloadWizard(QWidget *owner) : QDialog(owner)
{
    BuildForm();
    GuardedCall("TfrmDownloadWizard::TfrmDownloadWizard -> ", [this] {
        FSimulator = std::make_unique<TSimulator>();
        // The ids start at -1. SetDB later replaces the folder id with the one for all dives, but
        // only when it is given a database.
        FTargetFolderId = -1;
        FSiteId = -1;
        FLocationId = -1;
        // Next is disabled before the lists are filled, since the combo boxes are already
        // connected and filling them can run OnSelectionsChange. Disabling it afterwards would
        // overrule what that handler decided.
        btnNext->setEnabled(false);
        FillModelList();
        FillPortList();

        treeShortcuts = std::make_unique<TfraTree>(panShortcuts, this, nullptr, popMenu);
        treeLocations = std::make_unique<TfraTree>(panLocations, this, nullptr, nullptr);
        treeLogs = std::make_unique<TfraTree>(panLogs, this, nullptr, popLogsMenu);
        // The name is a reference, which is fine because the entries point to the lasting TreeName
        // constants and the table itself is gone after the loop.
        struct TreeSetting {
            TfraTree *tree;
            unsigned char sortMode;
            bool multiSelect;
            const QString &name;
            QFrame *parent;
        };
        // Only the log tree allows several rows to be chosen at once, and it alone uses sort mode
        // 0. SelectionChanged compares the sender's object name with these same TreeName constants
        // to tell the trees apart.
        for (const TreeSetting &setting :
             {TreeSetting{treeShortcuts.get(), 2, false, TreeName::TreeShortcuts, panShortcuts},
              TreeSetting{treeLocations.get(), 2, false, TreeName::TreeLocations, panLocations},
              TreeSetting{treeLogs.get(), 0, true, TreeName::TreeLogs, panLogs}}) {
            setting.tree->SetSortOrder(setting.sortMode, &WizardTypeOrder());
            setting.tree->SetEditing(false);
            setting.tree->SetMultiSelect(setting.multiSelect);
            setting.tree->SetTreeName(setting.name);
            // Adding the tree to the layout also makes it a child of the panel, although the
            // unique_ptr remains its owner; the destructor has to respect that.
            setting.parent->layout()->addWidget(setting.tree);
        }
        treeShortcuts->GetTreeList()->setProperty("showDropIndicator", false);
        treeShortcuts->GetTreeList()->setStyleSheet(
            QStringLiteral("QTreeView::item:focus { outline: none; } QTreeView { outline: none; }"));
        TTreeList *logList = treeLogs->GetTreeList();
        // The argument itemDelegate() is evaluated before the new delegate is installed, so the
        // new one receives the previous delegate and not itself. A view does not take ownership of
        // its delegate, hence logList as the parent.
        logList->setItemDelegate(new TCellDrawDelegate(
            "TfrmDownloadWizard::DrawLogCell -> ",
            [this](const QModelIndex &index, QStyleOptionViewItem &option) { DrawLogCell(index, option); },
            logList->itemDelegate(), logList));
        // Without expanders and indentation the tree looks like a flat list.
        logList->setRootIsDecorated(false);
        logList->setIndentation(0);

        pcPages->setCurrentIndex(0);
        // The box is out of sight but still carries a state: it starts ticked and SelectionChanged
        // clears it once a shortcut folder is chosen.
        cbNoShortCuts->hide();
    });
    retranslateUi();
    FormCreate();
}

// The trees are destroyed here, while their panels still exist. Each one then leaves its panel's
// list of children, so the base class, which deletes the remaining widgets afterwards, does not
// delete it a second time.
TfrmDownloadWizard::~TfrmDownloadWizard()
{
    FDevice.reset(); // closes the instrument's port
    FSimulator.reset();
    ClearLogIndex();
    treeShortcuts.reset();
    treeLocations.reset();
    treeLogs.reset();
    FDownloadedLogs.clear();
}

// Pages must be built in ascending order, because the position in the stack, and not the number
// passed, decides what CurrentPage reports. The body is a child named "content" with a vertical
// layout, which BuildForm looks up by that name. headingLabel may be null; page 2 passes one
// because its heading is needed later.
QWidget *TfrmDownloadWizard::BuildPage(int number, std::function<QString()> heading, QLabel **headingLabel)
{
    auto *page = new QWidget(pcPages);
    page->setObjectName(QStringLiteral("tb%1").arg(number));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 4);
    row->setSpacing(12);
    auto *picture = new QLabel(page);
    picture->setPixmap(PagePicture(number));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    auto *content = new QWidget(page);
    content->setObjectName(QStringLiteral("content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *title = m_texts.Label(NewLabel(QString(), content, true), std::move(heading));
    QFont font = title->font();
    // The heading is bold and 1.5 points larger than the normal text, so a 9 point font gives
    // 10.5.
    font.setPointSizeF(font.pointSizeF() + 1.5);
    title->setFont(font);
    column->addWidget(title);
    // The stretch gives the content all the width that the picture leaves over.
    row->addWidget(content, 1);
    if (headingLabel != nullptr)
        *headingLabel = title;
    pcPages->addWidget(page);
    return page;
}

// Runs once, at the start of the constructor. The signals are connected at the very end, so the
// ticks and states set while building do not reach the handlers.
void TfrmDownloadWizard::BuildForm()
{
    setObjectName(QStringLiteral("frmDownloadWizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(4);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    outer->addWidget(pcPages, 1);

    // Page 1: model and port.
    tb1 = BuildPage(1, [] { return tr("Connect to Varvik Dive computer"); });
    {
        // The cast and the lookup rely on BuildPage: another object name would give a null pointer
        // here, and another kind of layout would make the cast invalid.
        auto *column =
            static_cast<QVBoxLayout *>(tb1->findChild<QWidget *>(QStringLiteral("content"))->layout());
        QWidget *content = column->parentWidget();
        column->addSpacing(16);
        column->addWidget(
            m_texts.Label(NewLabel(QString(), content), [] { return tr("Select Dive computer model:"); }));
        cmbDCModel = new TDropDownComboBox(content);
        cmbDCModel->setObjectName(QStringLiteral("cmbDCModel"));
        cmbDCModel->setMaxVisibleItems(16);
        cmbDCModel->setItemDelegate(new TModelItemDelegate(*this, cmbDCModel));
        column->addWidget(cmbDCModel);
        column->addSpacing(12);
        column->addWidget(m_texts.Label(NewLabel(QString(), content), [] { return tr("Select COM-Port:"); }));
        cmbComPort = new TDropDownComboBox(content);
        cmbComPort->setObjectName(QStringLiteral("cmbComPort"));
        cmbComPort->setProperty("showsData", true); // the ports present, with their devices' names
        cmbComPort->OnDropDown = [this] {
            GuardedCall("TfrmDownloadWizard::cmbComPortDropDown -> ", [this] { cmbComPortDropDown(); });
        };
        column->addWidget(cmbComPort);
        column->addStretch(1);
        cbAutoStart = new QCheckBox(content);
        m_texts.Keep(cbAutoStart, [this] { cbAutoStart->setText(tr("Show download wizard on start-up ")); });
        cbAutoStart->setObjectName(QStringLiteral("cbAutoStart"));
        // This is only the state until the window is first shown; FormShow then replaces it with
        // the stored setting, whose default is also true.
        cbAutoStart->setChecked(true);
        column->addWidget(cbAutoStart);
    }

    // Page 2: device information and the dive list.
    tb2 = BuildPage(
        2, [this] { return FDeviceFoundFormat; }, &lblDeviceFoundInPort);
    // BuildPage has just filled this pointer through its last argument. Until a search puts in a
    // port number, the heading is the bare format text.
    lblDeviceFoundInPort->setObjectName(QStringLiteral("lblDeviceFoundInPort"));
    {
        QWidget *content = tb2->findChild<QWidget *>(QStringLiteral("content"));
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->addWidget(m_texts.Label(NewLabel(QString(), content),
                                      [] { return tr("Select Dive logs you want to\ntransfer to VJB:"); }));
        panLogs = NewTreePanel(content, "panLogs");
        left->addWidget(panLogs, 1);
        cbSelectAllLogs = new QCheckBox(content);
        m_texts.Keep(cbSelectAllLogs, [this] { cbSelectAllLogs->setText(tr("Select all Dive logs")); });
        cbSelectAllLogs->setObjectName(QStringLiteral("cbSelectAllLogs"));
        left->addWidget(cbSelectAllLogs);
        row->addLayout(left, 1);

        sbDeviceInfo = new QScrollArea(content);
        sbDeviceInfo->setObjectName(QStringLiteral("sbDeviceInfo"));
        sbDeviceInfo->setFixedWidth(232);
        // The inner widget is held to the width of the view, and since the horizontal bar is off,
        // anything wider would be cut off rather than scrolled to.
        sbDeviceInfo->setWidgetResizable(true);
        sbDeviceInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *info = new QWidget;
        // A plain child widget does not paint its own background, so without this flag the white
        // palette set below would have no effect.
        info->setAutoFillBackground(true);
        QPalette white = info->palette();
        white.setColor(QPalette::Window, Qt::white);
        info->setPalette(white);
        auto *lines = new QVBoxLayout(info);
        lines->setContentsMargins(6, 6, 6, 6);
        lines->setSpacing(1);
        // Builds one line of caption and value and stores the value label in the member passed by
        // reference. The value shows "---" until data arrives. The caption goes through m_texts
        // and follows the language, while the value does not.
        auto valueLine = [&](QWidget *parent, QVBoxLayout *into, std::function<QString()> caption,
                             QLabel *&value, const char *name) {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(m_texts.Label(NewLabel(QString(), parent), std::move(caption)));
            value = NewLabel(QStringLiteral("---"), parent);
            value->setObjectName(QString::fromLatin1(name));
            value->setProperty("showsData", true);
            line->addWidget(value, 1);
            into->addLayout(line);
        };
        {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(m_texts.Label(NewLabel(QString(), info, true), [] { return tr("Device info"); }));
            txtSerial = NewLabel(QStringLiteral("---"), info, true);
            txtSerial->setObjectName(QStringLiteral("txtSerial"));
            txtSerial->setProperty("showsData", true);
            line->addWidget(txtSerial, 1);
            lines->addLayout(line);
        }
        valueLine(
            info, lines, [] { return tr("- Version:"); }, txtVersion, "txtVersion");
        lines->addWidget(m_texts.Label(NewLabel(QString(), info), [] { return tr("- Personal info:"); }));
        txtPersonalInfo = NewLabel(QStringLiteral("---"), info);
        txtPersonalInfo->setObjectName(QStringLiteral("txtPersonalInfo"));
        txtPersonalInfo->setProperty("showsData", true);
        txtPersonalInfo->setWordWrap(true);
        // Two lines are reserved from the start, so the history below does not jump when the text
        // changes between none, one and two lines.
        txtPersonalInfo->setMinimumHeight(2 * txtPersonalInfo->fontMetrics().height());
        txtPersonalInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lines->addWidget(txtPersonalInfo);
        lines->addSpacing(4);
        lines->addWidget(m_texts.Label(NewLabel(QString(), info, true), [] { return tr("History"); }));
        valueLine(
            info, lines, [] { return tr("- Tot divetime:"); }, txtTotDiveTime, "txtTotDiveTime");
        valueLine(
            info, lines, [] { return tr("- Max depth:"); }, txtMaxDepth, "txtMaxDepth");
        valueLine(
            info, lines, [] { return tr("- Tot dives:"); }, txtTotDives, "txtTotDives");
        // The free dive lines sit in a frame of their own, so the whole block can be shown or
        // hidden with one call.
        panFreedive = new QFrame(info);
        panFreedive->setObjectName(QStringLiteral("panFreedive"));
        auto *free = new QVBoxLayout(panFreedive);
        free->setContentsMargins(0, 4, 0, 0);
        free->setSpacing(1);
        free->addWidget(
            m_texts.Label(NewLabel(QString(), panFreedive, true), [] { return tr("Freedive History"); }));
        valueLine(
            panFreedive, free, [] { return tr("Free max. depth:"); }, txtFreeMax, "txtFreeMax");
        valueLine(
            panFreedive, free, [] { return tr("Free dive time:"); }, txtFreeTime, "txtFreeTime");
        valueLine(
            panFreedive, free, [] { return tr("Total free dives:"); }, txtFreeCount, "txtFreeCount");
        valueLine(
            panFreedive, free, [] { return tr("Deepest dive:"); }, txtDeepest, "txtDeepest");
        valueLine(
            panFreedive, free, [] { return tr("Longest dive:"); }, txtLongest, "txtLongest");
        lines->addWidget(panFreedive);
        lines->addStretch(1);
        // The scroll area takes ownership of info, which was created without a parent. Its layout
        // has to be in place before this call, or the content would not be sized properly.
        sbDeviceInfo->setWidget(info);
        row->addWidget(sbDeviceInfo);
        column->addLayout(row, 1);
    }

    // Page 3: the folder for shortcuts.
    tb3 = BuildPage(3, [] { return tr("Select folder for shortcuts"); });
    {
        QWidget *content = tb3->findChild<QWidget *>(QStringLiteral("content"));
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        column->addWidget(m_texts.Label(NewLabel(QString(), content), [] {
            return tr("Select target folder where you want \nto create shortcuts to your dives:");
        }));
        panShortcuts = NewTreePanel(content, "panShortcuts");
        column->addWidget(panShortcuts, 1);
        auto *row = new QHBoxLayout;
        btnAddFolder = NewAddButton(content);
        m_texts.Keep(btnAddFolder, [this] {
            // The plus sign stays outside tr, so the catalogue holds only the plain word.
            btnAddFolder->setText(QStringLiteral("+ ") + tr("Folder"));
            btnAddFolder->setToolTip(tr("Add new folder"));
        });
        btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
        row->addWidget(btnAddFolder);
        row->addStretch(1);
        column->addLayout(row);
        cbNoShortCuts = new QCheckBox(content);
        m_texts.Keep(cbNoShortCuts, [this] { cbNoShortCuts->setText(tr("Do not create shortcuts")); });
        cbNoShortCuts->setObjectName(QStringLiteral("cbNoShortCuts"));
        // Ticked means that no folder has been chosen yet; SelectionChanged removes the tick.
        cbNoShortCuts->setChecked(true);
        column->addWidget(cbNoShortCuts);
    }

    // Page 4: location and site.
    tb4 = BuildPage(4, [] { return tr("Select optional settings for Dive logs"); });
    {
        QWidget *content = tb4->findChild<QWidget *>(QStringLiteral("content"));
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        column->addWidget(
            m_texts.Label(NewLabel(QString(), content), [] { return tr("Select Dive location & site:"); }));
        panLocations = NewTreePanel(content, "panLocations");
        column->addWidget(panLocations, 1);
        auto *buttons = new QHBoxLayout;
        btnAddLocation = NewAddButton(content);
        m_texts.Keep(btnAddLocation, [this] {
            btnAddLocation->setText(QStringLiteral("+ ") + tr("Location"));
            btnAddLocation->setToolTip(tr("Add new Dive location"));
        });
        btnAddLocation->setObjectName(QStringLiteral("btnAddLocation"));
        btnAddSite = NewAddButton(content);
        m_texts.Keep(btnAddSite, [this] {
            btnAddSite->setText(QStringLiteral("+ ") + tr("Site"));
            btnAddSite->setToolTip(tr("Add new Dive site"));
        });
        btnAddSite->setObjectName(QStringLiteral("btnAddSite"));
        buttons->addWidget(btnAddLocation);
        buttons->addWidget(btnAddSite);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    // Page 5: the summary.
    tb5 = BuildPage(5, [] { return tr("Ready for downloading Dive logs"); });
    {
        QWidget *content = tb5->findChild<QWidget *>(QStringLiteral("content"));
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        column->addSpacing(12);
        // The function reads the format member each time it is called, so the label gets the new
        // language's format after retranslateUi has replaced it.
        lblSelectedDeviceFoundIn =
            m_texts.Label(NewLabel(QString(), content), [this] { return FDeviceOnPortFormat; });
        lblSelectedDeviceFoundIn->setObjectName(QStringLiteral("lblSelectedDeviceFoundIn"));
        column->addWidget(lblSelectedDeviceFoundIn);
        lblSelectedLogsCount =
            m_texts.Label(NewLabel(QString(), content, true), [this] { return FLogsCountFormat; });
        lblSelectedLogsCount->setObjectName(QStringLiteral("lblSelectedLogsCount"));
        column->addWidget(lblSelectedLogsCount);
        column->addSpacing(10);
        // Puts a caption above a bold value and stores the value label in the given member. It
        // captures the local column and content by reference, so it can be used only inside this
        // block.
        auto pair = [&](std::function<QString()> caption, QLabel *&value, const char *name) {
            column->addWidget(m_texts.Label(NewLabel(QString(), content), std::move(caption)));
            value = NewLabel(QString(), content, true);
            value->setObjectName(QString::fromLatin1(name));
            column->addWidget(value);
            column->addSpacing(6);
        };
        pair([] { return tr("Target shortcut folder:"); }, lblSelectedShortcutTarget,
             "lblSelectedShortcutTarget");
        pair([] { return tr("Default location:"); }, lblSelectedLocationName, "lblSelectedLocationName");
        pair([] { return tr("Default site:"); }, lblSelectedSiteName, "lblSelectedSiteName");
        column->addStretch(1);
        column->addWidget(
            m_texts.Label(NewLabel(QString(), content), [] { return tr("Press start to download"); }));
    }

    // Page 6: the counts.
    tb6 = BuildPage(6, [] { return tr("DOWNLOAD COMPLETED"); });
    {
        QWidget *content = tb6->findChild<QWidget *>(QStringLiteral("content"));
        auto *column = static_cast<QVBoxLayout *>(content->layout());
        column->addSpacing(16);
        lblDiveLogsDownloaded =
            m_texts.Label(NewLabel(QString(), content), [this] { return m_downloadedFormat; });
        lblDiveLogsDownloaded->setObjectName(QStringLiteral("lblDiveLogsDownloaded"));
        lblDiveLogsAlreadyExists =
            m_texts.Label(NewLabel(QString(), content), [this] { return m_existsFormat; });
        lblDiveLogsAlreadyExists->setObjectName(QStringLiteral("lblDiveLogsAlreadyExists"));
        lblDiveLogsIgnored = m_texts.Label(NewLabel(QString(), content), [this] { return m_ignoredFormat; });
        lblDiveLogsIgnored->setObjectName(QStringLiteral("lblDiveLogsIgnored"));
        lblDiveLogsNotRead = m_texts.Label(NewLabel(QString(), content), [this] { return m_notReadFormat; });
        lblDiveLogsNotRead->setObjectName(QStringLiteral("lblDiveLogsNotRead"));
        column->addWidget(lblDiveLogsDownloaded);
        column->addWidget(lblDiveLogsAlreadyExists);
        column->addWidget(lblDiveLogsIgnored);
        column->addWidget(lblDiveLogsNotRead);
        column->addStretch(1);
    }

    // The button row.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Progress->setFixedHeight(14);
    // A hidden widget takes no room in the layout, so the bar and the cancelling label can share
    // the left end of the row as long as only one of them is shown.
    Progress->hide();
    buttons->addWidget(Progress, 3);
    // Takes the bar's place once Cancel was pressed during the read of the chosen dives.
    lblCancelling = new QLabel(this);
    lblCancelling->setObjectName(QStringLiteral("lblCancelling"));
    lblCancelling->setWordWrap(true);
    lblCancelling->hide();
    buttons->addWidget(lblCancelling, 4);
    buttons->addStretch(1);
    // Creates a button, keeps its text function and adds it to the row, so the order of the calls
    // below is the order on screen.
    auto button = [this, buttons](std::function<QString()> text, const char *name) {
        auto *made = new QPushButton(this);
        m_texts.Keep(made, [made, text] { made->setText(text()); });
        made->setObjectName(QString::fromLatin1(name));
        // Buttons in a dialog otherwise become the default when they get the focus, and Enter
        // would then press Back or Cancel. ShowNextButton alone decides which button Enter
        // presses.
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    btnHelp = button([] { return tr("Help"); }, "btnHelp");
    btnBack = button([] { return tr("< Back"); }, "btnBack");
    btnBack->setEnabled(false);
    btnNext = button([] { return tr("Next >"); }, "btnNext");
    btnNext->setDefault(true);
    btnStart = button([] { return tr("Start"); }, "btnStart");
    btnStart->hide();
    btnFinish = button([] { return tr("Finish"); }, "btnFinish");
    btnFinish->hide();
    btnCancel = button([] { return tr("Cancel"); }, "btnCancel");
    outer->addLayout(buttons);

    // The menus are made here because the constructor hands them to the trees it builds right
    // after BuildForm.
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    mnuAddFolder = popMenu->addAction(QString());
    m_texts.Keep(mnuAddFolder, [this] { mnuAddFolder->setText(tr("Add folder")); });
    mnuAddFolder->setObjectName(QStringLiteral("mnuAddFolder"));
    popLogsMenu = new QMenu(this);
    popLogsMenu->setObjectName(QStringLiteral("popLogsMenu"));
    mnuIgnore = popLogsMenu->addAction(QString());
    m_texts.Keep(mnuIgnore, [this] { mnuIgnore->setText(tr("Ignore log")); });
    mnuIgnore->setObjectName(QStringLiteral("mnuIgnore"));
    mnuUnignore = popLogsMenu->addAction(QString());
    m_texts.Keep(mnuUnignore, [this] { mnuUnignore->setText(tr("Unignore log")); });
    mnuUnignore->setObjectName(QStringLiteral("mnuUnignore"));

    // Turns a member function into a slot that runs it through GuardedCall with the given prefix.
    // Everything is captured by value, so the slots remain usable after BuildForm has returned and
    // this local is gone.
    auto guarded = [this](const char *prefix, void (TfrmDownloadWizard::*handler)()) {
        return [this, prefix, handler] { GuardedCall(prefix, [this, handler] { (this->*handler)(); }); };
    };
    // The three buttons share one handler, which goes by the page on show and not by the button
    // pressed.
    for (QPushButton *next : {btnNext, btnStart, btnFinish})
        connect(next, &QPushButton::clicked, this,
                guarded("TfrmDownloadWizard::OnNextClick -> ", &TfrmDownloadWizard::OnNextClick));
    // Finish carries the modal result OK.
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        // Finish is connected twice and Qt calls the slots in the order of connection: OnNextClick
        // first, which does nothing on page 6, and then this one, which closes the form.
        if (!m_stepRunning)
            done(QDialog::Accepted);
    });
    connect(btnBack, &QPushButton::clicked, this,
            guarded("TfrmDownloadWizard::OnBackClick -> ", &TfrmDownloadWizard::OnBackClick));
    connect(btnCancel, &QPushButton::clicked, this,
            guarded("TfrmDownloadWizard::OnCancelClick -> ", &TfrmDownloadWizard::OnCancelClick));
    connect(btnHelp, &QPushButton::clicked, this,
            guarded("TfrmDownloadWizard::OnHelpClick -> ", &TfrmDownloadWizard::OnHelpClick));
    // The clicked signal comes only from the user, so code can set the tick without starting the
    // handler. The combo boxes further down differ: currentIndexChanged is also sent when the
    // program changes the entry.
    connect(
        cbSelectAllLogs, &QCheckBox::clicked, this,
        guarded("TfrmDownloadWizard::cbSelectAllLogsClick -> ", &TfrmDownloadWizard::cbSelectAllLogsClick));
    connect(popLogsMenu, &QMenu::aboutToShow, this,
            guarded("TfrmDownloadWizard::popLogsMenuPopup -> ", &TfrmDownloadWizard::popLogsMenuPopup));
    connect(mnuIgnore, &QAction::triggered, this,
            guarded("TfrmDownloadWizard::mnuIgnoreClick -> ", &TfrmDownloadWizard::mnuIgnoreClick));
    connect(mnuUnignore, &QAction::triggered, this,
            guarded("TfrmDownloadWizard::mnuUnignoreClick -> ", &TfrmDownloadWizard::mnuUnignoreClick));
    connect(mnuAddFolder, &QAction::triggered, this,
            guarded("TfrmDownloadWizard::mnuAddFolderClick -> ", &TfrmDownloadWizard::mnuAddFolderClick));
    connect(btnAddFolder, &QToolButton::clicked, this,
            guarded("TfrmDownloadWizard::mnuAddFolderClick -> ", &TfrmDownloadWizard::mnuAddFolderClick));
    connect(btnAddSite, &QToolButton::clicked, this,
            guarded("TfrmDownloadWizard::btnAddSiteClick -> ", &TfrmDownloadWizard::btnAddSiteClick));
    connect(btnAddLocation, &QToolButton::clicked, this,
            guarded("TfrmDownloadWizard::btnAddLocationClick -> ", &TfrmDownloadWizard::btnAddLocationClick));
    // The casts give both pointers the same type, which the braced list needs.
    for (QComboBox *combo : {static_cast<QComboBox *>(cmbDCModel), static_cast<QComboBox *>(cmbComPort)})
        connect(
            combo, &QComboBox::currentIndexChanged, this,
            guarded("TfrmDownloadWizard::OnSelectionsChange -> ", &TfrmDownloadWizard::OnSelectionsChange));

    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Sets the first title. With the English format, page 1 and an empty text give "Download wizard
// 1/6 ".
void TfrmDownloadWizard::FormCreate()
{
    GuardedCall("TfrmDownloadWizard::FormCreate -> ", [this] { SetPageCaption(1, QString()); });
}

void TfrmDownloadWizard::FormShow()
{
    GuardedCall("TfrmDownloadWizard::FormShow -> ", [this] {
        TIniFile ini(platform::IniFilePath());
        // When the key is absent the box is ticked, so the wizard counts as wanted at start-up
        // until the setting says otherwise.
        cbAutoStart->setChecked(
            ini.ReadBool(QStringLiteral("DownloadWizard"), QStringLiteral("ShowWizardOnStartup"), true));
    });
}

void TfrmDownloadWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window appears again. Reading the setting only the first
    // time keeps a tick that the user has changed since.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The database is kept as a plain pointer and not owned. LoadFolders also runs for null and has to
// cope with it; in that case the target folder id keeps its former value.
void TfrmDownloadWizard::SetDB(TNembo9Data *data)
{
    GuardedCall("TfrmDownloadWizard::SetDB -> ", [this, data] {
        FData = data;
        LoadFolders();
        if (FData != nullptr)
            FTargetFolderId = FData->AllDivesFolderId;
    });
}

// Only the pointer is kept, so the image list must outlive the wizard. The log tree gets no state
// images.
void TfrmDownloadWizard::SetImages(const TImageList *images)
{
    m_images = images;
    treeShortcuts->SetStateImages(images);
    treeLocations->SetStateImages(images);
}

void TfrmDownloadWizard::SetPageCaption(int page, const QString &text)
{
    // For a text that does not depend on the language. The function holds its own copy, so the
    // caller's string may go away.
    SetPageCaption(page, [text] { return text; });
}

void TfrmDownloadWizard::SetPageCaption(int page, std::function<QString()> text)
{
    // The function is stored together with the page number, so a language change rebuilds the
    // title with both the new format and the new text. The number is passed before the text, the
    // order in which the format names them.
    m_texts.Keep(this, [this, page, text] {
        setWindowTitle(FormatChecked(FCaptionFormat, {FormatArg(page), FormatArg(text())}));
    });
    // Lets the new title appear even in the middle of a long step. It also delivers waiting clicks
    // and keys, so a handler can run inside this call; callers therefore switch the page first,
    // and such a handler sees the page it belongs to.
    QCoreApplication::processEvents();
}

void TfrmDownloadWizard::retranslateUi()
{
    // The formats first: the state texts are built from them.
    FCaptionFormat = tr("Download wizard %d/6 %s");
    FDeviceFoundFormat = tr("Device found on port %d");
    FDeviceOnPortFormat = tr("%s on port %d");
    FLogsCountFormat = tr("%d Dive logs selected");
    m_downloadedFormat = tr("%d/%d Dive logs downloaded.");
    m_existsFormat = tr("- %d Dive logs already exists.");
    m_ignoredFormat = tr("- %d Dive logs ignored.");
    m_notReadFormat = tr("- %d Dive logs could not be read.");
    // The model list's catalogue names; the choice stays.
    const std::vector<ModelEntry> &models = ModelEntries();
    // Row i of the list is taken to be models[i], so FillModelList must keep that order. The
    // double bound covers a list that is shorter or longer than the table. Renaming an entry does
    // not change the current index, so OnSelectionsChange is not called.
    for (int i = 0; i < cmbDCModel->count() && i < static_cast<int>(models.size()); ++i)
        cmbDCModel->setItemText(i, FixString(models[i].textId));
    // Runs last, since functions kept for the headings, the summary and the title read the formats
    // assigned above.
    m_texts.Apply();
}

void TfrmDownloadWizard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

int TfrmDownloadWizard::CurrentPage() const
{
    // The stack counts from 0 and the pages from 1, so index 3 is page 4.
    return pcPages->currentIndex() + 1;
}

// Exactly one of the three buttons is visible afterwards, and it is also the default, so Enter
// always starts the step on offer.
void TfrmDownloadWizard::ShowNextButton(QPushButton *shown)
{
    for (QPushButton *button : {btnNext, btnStart, btnFinish}) {
        button->setVisible(button == shown);
        button->setDefault(button == shown);
    }
}

void TfrmDownloadWizard::OnNextClick()
{
    if (m_stepRunning)
        return; // a second click while a step runs starts nothing
    // Pages 1 and 2 do not switch the page here; that is left to their step, whose outcome decides
    // whether there is anything to go on with. Pages 3 to 5 switch it themselves, with an index
    // one below the number of the new page.
    switch (CurrentPage()) {
    case 1:
        SearchDevice();
        break;
    case 2:
        ReadChosenDives();
        break;
    case 3:
        PrepareSummary();
        pcPages->setCurrentIndex(3);
        SetPageCaption(4, QString());
        break;
    case 4:
        // The chosen places are taken over before page 5 appears, since its summary names them.
        TakePlaces();
        ShowNextButton(btnStart);
        pcPages->setCurrentIndex(4);
        SetPageCaption(5, QString());
        break;
    case 5: {
        // The guard covers the whole case, including the page change, so events handled inside
        // SetPageCaption still find the step running.
        StepGuard step(*this);
        {
            // The hourglass lasts until the inner block ends and is taken back even if saving
            // throws. In that case the lines after SaveSelectedLogs are skipped and the page stays
            // at 5.
            TWaitCursor hourglass;
            Progress->show();
            SaveSelectedLogs();
            Progress->hide();
            // Resetting the hidden bar keeps the old value from flashing up the next time it is
            // shown.
            Progress->setValue(0);
        }
        // Once the dives have been saved there is no way back, so the same selection cannot be
        // saved again from page 5.
        btnBack->setEnabled(false);
        ShowNextButton(btnFinish);
        pcPages->setCurrentIndex(5);
        SetPageCaption(6, QString());
        break;
    }
    default:
        break; // page 6: Finish closes the form through its modal result
    }
}

void TfrmDownloadWizard::OnBackClick()
{
    if (m_stepRunning)
        return;
    const int page = CurrentPage();
    if (page > 1) {
        // One is taken off for counting from 0 and one for the step back: from page 5 the index
        // becomes 3, which is page 4.
        pcPages->setCurrentIndex(page - 2);
        SetPageCaption(page - 1, QString());
    }
    // The page is read again rather than computed from the old number, because events handled
    // during the title change may have moved it.
    switch (CurrentPage()) {
    case 1:
        btnBack->setEnabled(false);
        // Next may have been disabled on a later page; back on page 1 it has to work so that a new
        // search can start.
        btnNext->setEnabled(true);
        break;
    case 4:
        // Only page 5 shows Start, so coming back to page 4 is the one place where Next must
        // return.
        ShowNextButton(btnNext);
        break;
    default:
        btnBack->setEnabled(true);
        break;
    }
}

// The Cancel button, Escape, the window's close box and reject all end up here. With no step
// running the form closes at once. During a step it must stay open, because the code on the stack
// still uses it, so the wish is only recorded for the step to act on.
void TfrmDownloadWizard::CancelWizard()
{
    if (!m_stepRunning) {
        done(QDialog::Rejected);
        return;
    }
    // Set before ShowCancelling, which handles events while changing the title; a second press
    // arriving there finds the flag set already.
    m_cancelPending = true;
    if (m_readingDives)
        ShowCancelling();
}

void TfrmDownloadWizard::ShowCancelling()
{
    // The read of the dive in hand cannot be broken off; the diver sees at once that the press counted.
    SetPageCaption(CurrentPage(), [] { return QStringLiteral(" - ") + CancellingText(); });
    // The bar gives up its place before the label is shown.
    Progress->hide();
    m_texts.Keep(lblCancelling, [this] { lblCancelling->setText(CancellingText()); });
    lblCancelling->show();
    // Nothing here enables the buttons again, so the running read has to close the form or restore
    // them. Escape and the close box still work, but only set the flag once more.
    for (QPushButton *button : {btnHelp, btnBack, btnNext, btnStart, btnFinish, btnCancel})
        button->setEnabled(false);
}

// Must be callable without an object, since the title's function captures nothing. It translates
// at each call, so the title and the label both follow the language.
QString TfrmDownloadWizard::CancellingText()
{
    return tr("Cancelling after the dive being read...");
}

void TfrmDownloadWizard::OnCancelClick()
{
    CancelWizard();
}

// Replaces the dialog's own way of closing, which would otherwise hide the form in the middle of a
// step.
void TfrmDownloadWizard::reject()
{
    CancelWizard();
}

void TfrmDownloadWizard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Handled before the base class sees the key, so Escape takes the same path as the Cancel
        // button.
        GuardedCall("TfrmDownloadWizard::FormKeyDown -> ", [this] { CancelWizard(); });
        event->accept();
        return;
    }
    // The dialog would turn Enter into a click on the default button; during a step the key is
    // swallowed instead.
    if (m_stepRunning && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDownloadWizard::closeEvent(QCloseEvent *event)
{
    // The event is refused so that the window survives until the step has ended; the request
    // itself lives on in m_cancelPending.
    if (m_stepRunning) {
        CancelWizard();
        event->ignore();
        return;
    }
    setResult(QDialog::Rejected);
    // For a visible dialog the base class calls reject, which leads through CancelWizard to done
    // with the result Rejected.
    QDialog::closeEvent(event);
}

QString TfrmDownloadWizard::HelpFileName()
{
    return platform::ChooseHelpFile(QStringLiteral("QZ"), QStringLiteral("QZ_EN.html"));
}

void TfrmDownloadWizard::OnHelpClick()
{
    // The help page only, never the program or another file under its name; a missing page is said.
    platform::OpenHelpFile(HelpFileName());
}

// --- MTreeNotifier

void TfrmDownloadWizard::SelectionChanged(QObject *sender, TTreeDataList &, unsigned char)
{
    // Without a sender there is no name to compare, and the trees are told apart by name only.
    if (sender == nullptr)
        return;
    if (sender->objectName() == TreeName::TreeLogs) {
        // Choosing a dive enables Next, but an emptied selection does not disable it here. The
        // selection is asked of the view itself, not of the list passed in. A change in the
        // locations tree matches neither name and has no effect.
        if (treeLogs->GetTreeList()->selectionModel()->hasSelection())
            btnNext->setEnabled(true);
    } else if (sender->objectName() == TreeName::TreeShortcuts) {
        cbNoShortCuts->setChecked(false);
    }
}

// The flag is left as the caller set it, so the wizard forbids no selection; the operation exists
// because the notifier interface asks for it.
void TfrmDownloadWizard::CanSelectNode(QObject *, int, bool &) {}
void TfrmDownloadWizard::NodeEdited(QObject *, TTreeData *) {}
void TfrmDownloadWizard::CanDrag(TTreeDataList &, bool &allow)
{
    // The trees in the wizard are for choosing only. Dragging is refused here and dropping in
    // DragOver, so DragDrop has nothing to do.
    allow = false;
}
void TfrmDownloadWizard::DragOver(QObject *, TTreeDataList &, TTreeData *, bool &accept)
{
    accept = false;
}
void TfrmDownloadWizard::DragDrop(QObject *, QObject *, TTreeDataList &, TTreeData *) {}
// The flag is left untouched, so the wizard neither permits nor prevents a deletion, and
// NodesDeleted needs no follow-up.
void TfrmDownloadWizard::DeleteNodes(QObject *, TTreeDataList &, bool &) {}
void TfrmDownloadWizard::NodesDeleted(QObject *, TTreeDataList &) {}
