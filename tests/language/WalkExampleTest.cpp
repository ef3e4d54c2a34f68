// The pattern of an area's walk test, on a small form of this test: its texts come from the catalogue and
// from Qt's standard buttons, set in retranslateUi at construction and again on a language change. Open
// the window, switch to the pseudo-language, expect no problem; open one window after the switch; take a
// screenshot of the pseudo-language window to look at.
#include "PseudoLanguage.h"

#include "datastore/helpers/FixString.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// A form as the areas write them: every text set in retranslateUi, a value marked as data.
class TfrmExample : public QDialog
{
public:
    TfrmExample()
    {
        setObjectName(QStringLiteral("frmExample"));
        auto *layout = new QVBoxLayout(this);
        auto *form = new QFormLayout;
        lblUser = new QLabel(this);
        lblUser->setObjectName(QStringLiteral("lblUser"));
        lblName = new QLabel(QStringLiteral("Jane Diver"), this); // a value, not a text
        lblName->setObjectName(QStringLiteral("lblName"));
        lblName->setProperty("showsData", true);
        form->addRow(lblUser, lblName);
        layout->addLayout(form);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("btnsExample"));
        layout->addWidget(buttons);
        retranslateUi();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslateUi();
        QDialog::changeEvent(event);
    }

private:
    void retranslateUi()
    {
        setWindowTitle(FixString(220)); // "User"
        lblUser->setText(FixString(220));
    }

    QLabel *lblUser;
    QLabel *lblName;
    QDialogButtonBox *buttons;
};

class WalkExample : public testing::Test
{
protected:
    ~WalkExample() override { pseudolang::SwitchBack(); }
};

TEST_F(WalkExample, TheFormOpenBeforeTheSwitchAndOneOpenedAfterItShowEveryTextMarkedAndNoneCut)
{
    TfrmExample before;
    before.show();
    pseudolang::SwitchTo(QStringLiteral("QZ"));
    const QStringList open = pseudolang::Problems(&before);
    EXPECT_TRUE(open.isEmpty()) << "open before the switch:\n" << open.join(QLatin1Char('\n')).toStdString();

    TfrmExample after;
    after.show();
    const QStringList opened = pseudolang::Problems(&after);
    EXPECT_TRUE(opened.isEmpty()) << "opened after the switch:\n" << opened.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(after.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/walk_example.png")));
}

} // namespace
