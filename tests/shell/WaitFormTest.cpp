// TWaitForm: Cancel, by click or Escape, only raises the flag the waiting caller polls.
#include "WaitForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Each way of cancelling is tried on a form of its own, so a flag raised by one way cannot make
// the next one pass.
TEST(TWaitForm, CancelByClickOrEscapeSetsTheFlagAndLeavesTheFormOpen)
{
    // The key is sent to the button as well as to the form, because a key goes to the widget that
    // has the focus and reaches the form only if that widget ignores it.
    const std::pair<const char *, std::function<void(TWaitForm &)>> ways[] = {
        {"click", [](TWaitForm &form) { form.btnCancel->click(); }},
        {"Escape on the button", [](TWaitForm &form) { QTest::keyClick(form.btnCancel, Qt::Key_Escape); }},
        {"Escape on the form", [](TWaitForm &form) { QTest::keyClick(&form, Qt::Key_Escape); }},
    };
    for (const auto &[what, cancel] : ways) {
        SCOPED_TRACE(what);
        TWaitForm form;
        form.lblMessage->setText("Connecting to the community...");
        form.show();
        EXPECT_FALSE(form.Cancelled);
        cancel(form);
        EXPECT_TRUE(form.Cancelled);
        // Cancelling must not hide the form.
        EXPECT_TRUE(form.isVisible());
    }
}

TEST(TWaitForm, OtherKeysLeaveTheFlagAlone)
{
    TWaitForm form;
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    QTest::keyClick(&form, Qt::Key_A);
    EXPECT_FALSE(form.Cancelled);
    // The form also keeps its 396 by 85 size once it is shown.
    EXPECT_EQ(form.size(), QSize(396, 85));
}
