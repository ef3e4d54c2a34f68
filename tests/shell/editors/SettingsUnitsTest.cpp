// The settings row: where its items stand, which one is drawn as chosen, and when it tells its owner.
#include "SettingsUnits.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A label that is only bold or only blue passes neither this check nor DrawnPlain. The two are not
// opposites, so a half-finished redraw fails both.
bool DrawnChosen(const QLabel *label)
{
    return label->font().bold() && label->palette().color(QPalette::WindowText) == QColor(Qt::blue);
}
bool DrawnPlain(const QLabel *label)
{
    return !label->font().bold() && label->palette().color(QPalette::WindowText) == QColor(Qt::black);
}

// Counts the font and colour changes of the labels: a redraw of the choice changes both.
class RedrawCounter : public QObject
{
public:
    int changes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends these events to the label itself, so the count needs no hook in the row. One
        // redraw of the choice can add more than one, so the tests compare the count with 0 and
        // with nothing else.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
            ++changes;
        // False lets the event travel on to the label, which must still take its new font and
        // colour.
        return false;
    }
};

class SettingsRowTest : public ::testing::Test
{
protected:
    // The row is complete before the counter is installed on the labels, so the changes made while
    // the items are set up are not counted.
    SettingsRowTest()
    {
        row.Nimi->setText(QStringLiteral("Gas model"));
        row.SetCaptionWidth(100);
        EXPECT_EQ(row.AddItem(QStringLiteral("Air"), 0), 0);
        EXPECT_EQ(row.AddItem(QStringLiteral("Nitrox"), 1), 0);
        EXPECT_EQ(row.AddItem(QStringLiteral("Gauge"), 2), 0);
        row.OnChange = [this](TfraKelvSettingsUnits *sender) {
            EXPECT_EQ(sender, &row);
            // Stores the index as it reads during the call, so the list also shows that
            // SelectedIndex was already new when the owner was told.
            calls.push_back(row.SelectedIndex);
        };
        for (int i = 0; i < 3; ++i)
            row.Item(i)->installEventFilter(&redraws);
    }
    TfraKelvSettingsUnits row;
    std::vector<int> calls;
    RedrawCounter redraws;
};

TEST_F(SettingsRowTest, ItemsStand35PixelsApartAfterTheCaption)
{
    // The place is the caption width plus 35 for each item added before: 100, 100 + 35 = 135, 100
    // + 70 = 170. The row ends after the third slot at 100 + 105 = 205.
    EXPECT_EQ(row.Item(0)->x(), 100);
    EXPECT_EQ(row.Item(1)->x(), 135);
    EXPECT_EQ(row.Item(2)->x(), 170);
    EXPECT_EQ(row.width(), 205);
    EXPECT_EQ(row.Item(1)->text(), QStringLiteral(" Nitrox "));
    // Indices place nothing; the order of the calls does.
    TfraKelvSettingsUnits other;
    other.SetCaptionWidth(50);
    other.AddItem(QStringLiteral("b"), 7);
    other.AddItem(QStringLiteral("a longer word"), 3);
    EXPECT_EQ(other.Item(7)->x(), 50);
    EXPECT_EQ(other.Item(3)->x(), 85);
    EXPECT_EQ(other.SelectedIndex, -1);
}

TEST_F(SettingsRowTest, IndicesWithoutAnItemChangeNothing)
{
    // AddItem refuses -1, 255 and 300 below as well; 3 and 254 merely have no item in this row.
    for (int index : {-1, 3, 254, 255, 300}) {
        SCOPED_TRACE(index);
        row.SelectItem(index);
        EXPECT_EQ(row.SelectedIndex, -1);
    }
    // Outside the row's slots nothing is added.
    for (int index : {-1, 255, 300})
        EXPECT_EQ(row.AddItem(QStringLiteral("x"), index), -1);
    // A refused item must not reserve its 35 pixels either.
    EXPECT_EQ(row.width(), 205);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(redraws.changes, 0);
}

TEST_F(SettingsRowTest, SelectItemChoosesAndTellsTheOwnerWhileThePreviousIsStillDrawn)
{
    row.SelectItem(1); // the first choice: the previous value is -1
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_TRUE(DrawnChosen(row.Item(1)));
    EXPECT_TRUE(DrawnPlain(row.Item(0)));
    EXPECT_TRUE(DrawnPlain(row.Item(2)));

    redraws.changes = 0;
    row.SelectItem(1); // the chosen one: no redraw, no call
    EXPECT_EQ(redraws.changes, 0);
    EXPECT_EQ(calls.size(), 1u);

    bool previousStillChosen = false;
    // Replaces the fixture's callback, because the drawing has to be looked at while the call is
    // running; afterwards the old item is already plain again.
    row.OnChange = [&](TfraKelvSettingsUnits *) {
        // Index 2 is drawn as chosen before the call and index 1 is drawn plain after it, so for
        // the length of the call both look chosen.
        previousStillChosen = DrawnChosen(row.Item(1)) && DrawnChosen(row.Item(2));
        calls.push_back(row.SelectedIndex);
    };
    row.SelectItem(2);
    EXPECT_TRUE(previousStillChosen);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(DrawnPlain(row.Item(1)));
    EXPECT_TRUE(DrawnChosen(row.Item(2)));

    row.ClearSelection();
    EXPECT_EQ(row.SelectedIndex, -1);
    EXPECT_TRUE(DrawnPlain(row.Item(2)));
    // Still the two calls for 1 and 2: clearing the choice is not told to the owner.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SettingsRowTest, ClickingAnotherItemChoosesItClickingTheChosenOneDoesNothing)
{
    row.SelectItem(0);
    // Drops the entry that SelectItem(0) made, so that an empty list speaks for the click alone.
    calls.clear();
    QTest::mouseClick(row.Item(0), Qt::LeftButton);
    EXPECT_TRUE(calls.empty());
    QTest::mouseClick(row.Item(2), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<int>{2}); // SelectedIndex already new inside OnChange
    EXPECT_TRUE(DrawnChosen(row.Item(2)));
    EXPECT_TRUE(DrawnPlain(row.Item(0)));
    QTest::mouseClick(row.Nimi, Qt::LeftButton); // the caption is no item
    QTest::mouseClick(row.Item(1), Qt::RightButton);
    // The one entry is the left click on item 2; neither the caption nor the right button added
    // another.
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace

TEST_F(SettingsRowTest, ANewItemTextKeepsThePlaceTheWidthAndTheChoiceAndTellsNoOne)
{
    row.SelectItem(1);
    calls.clear();
    const int width = row.width();
    // Taken before the texts change, since the new words are longer and could otherwise push the
    // items along.
    const QPoint place = row.Item(1)->pos();

    row.SetItemText(1, QStringLiteral("«Nitrox»"));
    row.SetItemText(2, QStringLiteral("«Gauge»"));
    row.SetItemText(7, QStringLiteral("nowhere")); // no item there: nothing changes

    EXPECT_EQ(row.Item(1)->text(), QStringLiteral(" «Nitrox» "));
    EXPECT_EQ(row.Item(1)->pos(), place);
    EXPECT_EQ(row.width(), width);
    EXPECT_EQ(row.Item(7), nullptr);
    EXPECT_EQ(row.SelectedIndex, 1);
    EXPECT_TRUE(DrawnChosen(row.Item(1)));
    EXPECT_TRUE(DrawnPlain(row.Item(2)));
    EXPECT_TRUE(calls.empty());
    // Every word of the row still in one size.
    EXPECT_EQ(row.Item(0)->font().pixelSize(), row.Item(2)->font().pixelSize());
}
