// TZyxWizardTab on wizard forms: how a page finds its page control and buttons on its owner, how the
// Back and Next buttons step through the pages and are enabled for the page they reach, the page moves,
// the standard layout with its texts and picture; and the class-name test the page finds page controls
// with.
#include "ZyxWizardTab.h"

#include "platform/ObjectClassNameIs.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The wizard forms' base class, as the download wizard's form derives from it.
class TfrmZyloWizard : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmZyloWizard(QWidget *parent = nullptr) : QWidget(parent) {}
};

// A wizard form: its page control and buttons carry the names the page looks for, a level down in panels,
// beside a second page control that comes later in the form.
class TfrmTestWizard : public TfrmZyloWizard
{
    Q_OBJECT
public:
    explicit TfrmTestWizard(bool withPageControl)
    {
        resize(560, 400);
        auto *body = new QWidget(this);
        body->setGeometry(0, 0, 560, 350);
        if (withPageControl) {
            pcWizard = new TPageControl(body);
            pcWizard->setObjectName(QStringLiteral("pcWizard"));
            pcWizard->setGeometry(0, 0, 560, 350);
            pcOther = new TPageControl(body);
            pcOther->setObjectName(QStringLiteral("pcOther"));
            pcOther->hide();
        }
        auto *buttons = new QWidget(this);
        buttons->setGeometry(0, 350, 560, 50);
        btnBack = new QPushButton(QStringLiteral("< Back"), buttons);
        btnBack->setObjectName(QStringLiteral("btnBack"));
        btnBack->setGeometry(360, 10, 90, 28);
        btnNext = new QPushButton(QStringLiteral("Next >"), buttons);
        btnNext->setObjectName(QStringLiteral("btnNext"));
        btnNext->setGeometry(460, 10, 90, 28);
    }

    TPageControl *pcWizard = nullptr;
    TPageControl *pcOther = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
};

// A form derived one step further: its direct base is not the wizard base, so its page controls are
// found by class.
class TfrmTestWizardAgain : public TfrmTestWizard
{
    Q_OBJECT
public:
    TfrmTestWizardAgain() : TfrmTestWizard(true) {}
};

// A class that shares the page control's name but not its kind.
class TPagecontrol : public QWidget
{
    Q_OBJECT
};

namespace
{

// The pages joined to the page control as a form file places them.
std::vector<TZyxWizardTab *> AddPages(QWidget &form, TPageControl *pages, int count)
{
    std::vector<TZyxWizardTab *> added;
    for (int i = 0; i < count; ++i) {
        auto *page = new TZyxWizardTab(&form);
        page->SetPageControl(pages);
        added.push_back(page);
    }
    return added;
}

struct Buttons {
    bool back;
    bool next;
    friend bool operator==(const Buttons &, const Buttons &) = default;
};

std::ostream &operator<<(std::ostream &out, const Buttons &b)
{
    return out << "back " << (b.back ? "on" : "off") << ", next " << (b.next ? "on" : "off");
}

Buttons State(const TfrmTestWizard &form)
{
    return {form.btnBack->isEnabled(), form.btnNext->isEnabled()};
}

TEST(ObjectClassNameIs, ComparesTheRunTimeClassNameWithoutCase)
{
    TPageControl pages;
    QWidget plain;
    struct Case {
        const QObject *object;
        const char *name;
        bool expected;
    };
    const Case cases[] = {
        {&pages, "TPageControl", true},    {&pages, "tpagecontrol", true},   {&pages, "TPAGECONTROL", true},
        {&pages, "QStackedWidget", false}, // a base class is not the run-time class
        {&pages, "TPageControl ", false},  {&pages, "TPageContro", false},   {&pages, "", false},
        {&plain, "QWidget", true},         {nullptr, "TPageControl", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectClassNameIs(c.object, c.name), c.expected) << '"' << c.name << '"';
}

TEST(ZyxWizardTab, WizardFormGivesThePagesItsPageControlAndButtonsByName)
{
    TfrmTestWizard form(true);
    const std::vector<TZyxWizardTab *> pages = AddPages(form, form.pcWizard, 3);
    for (TZyxWizardTab *page : pages) {
        EXPECT_EQ(page->WizardPageControl(), form.pcWizard);
        EXPECT_EQ(page->NextButton(), form.btnNext);
        EXPECT_EQ(page->BackButton(), form.btnBack);
        EXPECT_EQ(page->Owner(), &form);
        EXPECT_FALSE(page->TabVisible);
    }
    EXPECT_EQ(form.pcWizard->PageCount(), 3);
    // Each page took the page that was active when it was made: none for the first, then the first page,
    // which every page with pages before it activates.
    EXPECT_EQ(pages[0]->PageId, -1);
    EXPECT_EQ(pages[1]->PageId, 0);
    EXPECT_EQ(pages[1]->GetTitle(), QStringLiteral("Welcome to sheet nr  = 0"));
    EXPECT_EQ(pages[1]->GetDescription(), QStringLiteral("Instructions for sheet nr  = 0"));
    EXPECT_EQ(pages[0]->GetTitle(), QStringLiteral("Welcome to sheet nr  = -1"));
    EXPECT_EQ(form.pcWizard->ActivePageIndex(), 0);
    EXPECT_EQ(State(form), (Buttons{false, true}));
}

TEST(ZyxWizardTab, OtherFormsGiveTheLastPageControlByClassAndNoButtons)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<QObject *(QWidget &)> expected;
    };
    const Case cases[] = {
        {"form of another class",
         [] {
             auto form = std::make_unique<QWidget>();
             auto *first = new TPageControl(form.get());
             first->setObjectName(QStringLiteral("pcWizard"));
             auto *panel = new QWidget(form.get());
             (new TPageControl(panel))->setObjectName(QStringLiteral("pcLast"));
             (new TPagecontrol)->setParent(form.get()); // the name alone is not enough
             (new QPushButton(form.get()))->setObjectName(QStringLiteral("btnNext"));
             return form;
         },
         [](QWidget &form) { return form.findChild<QObject *>(QStringLiteral("pcLast")); }},
        {"wizard form derived once more", [] { return std::unique_ptr<QWidget>(new TfrmTestWizardAgain); },
         [](QWidget &form) { return static_cast<TfrmTestWizard &>(form).pcOther; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> form = c.make();
        auto *page = new TZyxWizardTab(form.get());
        EXPECT_EQ(page->WizardPageControl(), c.expected(*form));
        EXPECT_EQ(page->NextButton(), nullptr);
        EXPECT_EQ(page->BackButton(), nullptr);
    }
}

TEST(ZyxWizardTab, NextAndBackStepThroughThePagesAndEnableTheButtonsForThePageReached)
{
    TfrmTestWizard form(true);
    const std::vector<TZyxWizardTab *> pages = AddPages(form, form.pcWizard, 3);
    ASSERT_EQ(form.pcWizard->ActivePageIndex(), 0);

    struct Step {
        QPushButton *TfrmTestWizard::*button;
        int page;
        Buttons buttons;
    };
    // One click is one step, whichever page installed the click handler last.
    const Step steps[] = {
        {&TfrmTestWizard::btnNext, 1, {true, true}},
        {&TfrmTestWizard::btnNext, 2, {true, false}},
        {&TfrmTestWizard::btnBack, 1, {true, true}},
        {&TfrmTestWizard::btnBack, 0, {false, true}},
    };
    for (const Step &step : steps) {
        (form.*step.button)->click();
        EXPECT_EQ(form.pcWizard->ActivePageIndex(), step.page);
        EXPECT_EQ(State(form), step.buttons) << "at page " << step.page;
    }

    // Back on the first page and Next on the last change nothing, even when the handlers run without
    // the buttons' own enabled state keeping them out.
    form.btnBack->setEnabled(true);
    pages[0]->BackButtonClick(form.btnBack);
    EXPECT_EQ(form.pcWizard->ActivePageIndex(), 0);
    EXPECT_EQ(State(form), (Buttons{true, true}));
    form.pcWizard->SetActivePageIndex(2);
    pages[2]->NextButtonClick(form.btnNext);
    EXPECT_EQ(form.pcWizard->ActivePageIndex(), 2);
    EXPECT_EQ(State(form), (Buttons{true, true}));
}

TEST(ZyxWizardTab, MovesGoOnlyToPagesThatExistAndLeaveTheButtons)
{
    TfrmTestWizard form(true);
    const std::vector<TZyxWizardTab *> pages = AddPages(form, form.pcWizard, 3);
    TZyxWizardTab &page = *pages[1];
    const Buttons before = State(form);
    struct Case {
        const char *name;
        std::function<void()> move;
        int from;
        int to;
    };
    const Case cases[] = {
        {"to -1", [&] { page.MoveToPage(-1); }, 1, 1},
        {"to the page count", [&] { page.MoveToPage(3); }, 1, 1},
        {"to the last page", [&] { page.MoveToPage(2); }, 0, 2},
        {"next from the last page", [&] { page.MoveNext(); }, 2, 2},
        {"next", [&] { page.MoveNext(); }, 0, 1},
        {"back from the first page", [&] { page.MoveBack(); }, 0, 0},
        {"back", [&] { page.MoveBack(); }, 2, 1},
    };
    for (const Case &c : cases) {
        form.pcWizard->SetActivePageIndex(c.from);
        c.move();
        EXPECT_EQ(form.pcWizard->ActivePageIndex(), c.to) << c.name;
        EXPECT_EQ(State(form), before) << c.name;
    }
}

TEST(ZyxWizardTab, OwnerWithoutPageControlLeavesTheButtonsAlone)
{
    TfrmTestWizard form(false);
    form.btnBack->setEnabled(true);
    form.btnNext->setEnabled(false);
    auto *page = new TZyxWizardTab(&form);
    EXPECT_EQ(page->WizardPageControl(), nullptr);
    EXPECT_EQ(page->NextButton(), form.btnNext);
    EXPECT_EQ(page->PageId, 0);
    EXPECT_EQ(State(form), (Buttons{true, false}));
    // Without pages to step through the buttons' handlers do nothing.
    form.btnBack->click();
    page->NextButtonClick(form.btnNext);
    page->MoveToPage(0);
    EXPECT_EQ(State(form), (Buttons{true, false}));
}

TEST(ZyxWizardTab, WithOneButtonMissingTheOtherIsDisabled)
{
    QWidget form;
    auto *pages = new TPageControl(&form);
    auto *next = new QPushButton(&form);
    const std::vector<TZyxWizardTab *> added = AddPages(form, pages, 3);
    added[2]->SetNextButton(next);
    ASSERT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_FALSE(next->isEnabled());
}

TEST(ZyxWizardTab, BuildsTheStandardLayoutWithItsTextsAndPicture)
{
    TfrmTestWizard form(true);
    TZyxWizardTab &page = *AddPages(form, form.pcWizard, 1)[0];
    EXPECT_EQ(page.TitleLabel->pos(), QPoint(240, 16));
    EXPECT_EQ(page.TitleLabel->width(), 270);
    EXPECT_TRUE(page.TitleLabel->wordWrap());
    EXPECT_EQ(page.Bevel->geometry(), QRect(240, 35, 300, 210));
    EXPECT_EQ(page.DescriptionBox->geometry(), QRect(240, 250, 300, 80));
    EXPECT_EQ(page.DescriptionLabel->parentWidget(), page.DescriptionBox);
    EXPECT_EQ(page.DescriptionLabel->pos(), QPoint(10, 10));
    EXPECT_EQ(page.Image->geometry(), QRect(8, 16, 217, 313));
    EXPECT_TRUE(page.GetWizardPicture().isNull());

    // A long title wraps within the label's width and the label grows to hold it.
    const QString title = QStringLiteral("Connect the interface cable to the instrument and to a free port");
    page.SetTitle(title);
    EXPECT_EQ(page.GetTitle(), title);
    EXPECT_EQ(page.TitleLabel->width(), 270);
    EXPECT_GT(page.TitleLabel->height(), page.TitleLabel->fontMetrics().height());
    page.SetDescription(QStringLiteral("Press Next when the instrument shows PC."));
    EXPECT_EQ(page.GetDescription(), QStringLiteral("Press Next when the instrument shows PC."));

    // The picture is the page's own copy.
    QPixmap picture(40, 60);
    picture.fill(QColor(20, 90, 160));
    page.SetWizardPicture(picture);
    picture.fill(Qt::red);
    EXPECT_EQ(page.GetWizardPicture().toImage().pixelColor(5, 5), QColor(20, 90, 160));

    // On the screen: the picture stretched over the image's place.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    const QString file = QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("wizard_page.png"));
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    const double ratio = shot.devicePixelRatio();
    const QPoint inPicture = page.Image->mapTo(&form, QPoint(200, 300));
    EXPECT_EQ(shot.pixelColor(inPicture * ratio), QColor(20, 90, 160));
}

} // namespace

#include "ZyxWizardTabTest.moc"
