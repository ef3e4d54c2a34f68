// The print choice dialog (see the header).
#include "TfrmPrintSelection.h"

#include "FormPlacement.h"
#include "GuardedCall.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The group's caption and item texts are set by the dialog's retranslateUi.
QGroupBox *RadioGroup(QWidget *parent, const char *name, int items)
{
    auto *group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(group);
    // Both groups use this same name, so a search for it has to start at the group box and not at
    // the dialog.
    buttons->setObjectName(QStringLiteral("items"));
    for (int i = 0; i < items; ++i) {
        auto *button = new QRadioButton(group);
        // The id is the item's position from 0, and it is the number that ends up in PrintMethod
        // or DivesToPrint.
        buttons->addButton(button, i);
        layout->addWidget(button);
    }
    // Matches the initial 0 of the choice fields. The dialog connects its handler later, so this
    // does not reach OnSelectionChanged. It needs at least one item.
    buttons->button(0)->setChecked(true);
    return group;
}

QButtonGroup *ButtonsOf(QGroupBox *group)
{
    return group->findChild<QButtonGroup *>(QStringLiteral("items"));
}
} // namespace

TfrmPrintSelection::TfrmPrintSelection(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrintSelection"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    rgPrintMethod = RadioGroup(this, "rgPrintMethod", 2);
    rgDivesToPrint = RadioGroup(this, "rgDivesToPrint", 2);
    groups->addWidget(rgPrintMethod);
    groups->addWidget(rgDivesToPrint);
    outer->addLayout(groups);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPrint = new QPushButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPreview = new QPushButton(this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {btnPrint, btnPreview, btnCancel})
        buttons->addWidget(button);
    outer->addLayout(buttons);
    // Keeps the dialog at the size its contents ask for, so it adapts when a translation makes the
    // texts longer or shorter.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // A change toggles two buttons. Going from "Logbooks" to "Dive Index" reports id 0 unchecked
    // and id 1 checked; the test lets just the 1 through.
    for (QGroupBox *group : {rgPrintMethod, rgDivesToPrint})
        connect(ButtonsOf(group), &QButtonGroup::idToggled, this, [this, group](int id, bool checked) {
            if (checked)
                OnSelectionChanged(group, id);
        });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Comes last because it writes to widgets made above.
    retranslateUi();
}

void TfrmPrintSelection::retranslateUi()
{
    setWindowTitle(tr("Print Selection"));
    rgPrintMethod->setTitle(tr("Select printing method"));
    ButtonsOf(rgPrintMethod)->button(0)->setText(tr("Logbooks"));
    ButtonsOf(rgPrintMethod)->button(1)->setText(tr("Dive Index"));
    rgDivesToPrint->setTitle(tr("Dives to print"));
    ButtonsOf(rgDivesToPrint)->button(0)->setText(tr("Selected dive(s)"));
    ButtonsOf(rgDivesToPrint)->button(1)->setText(tr("All dives"));
    btnPrint->setText(tr("Print"));
    btnPreview->setText(tr("Preview..."));
    btnCancel->setText(tr("Cancel"));
}

void TfrmPrintSelection::changeEvent(QEvent *event)
{
    // Only texts are set again, so the choices made so far survive a change of language.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

int TfrmPrintSelection::ItemIndex(QGroupBox *group)
{
    return ButtonsOf(group)->checkedId();
}

void TfrmPrintSelection::SetItemIndex(QGroupBox *group, int index)
{
    // An index without a button is ignored. Checking a button that was not checked raises
    // idToggled, so the choice field follows as it does for a click.
    if (QAbstractButton *button = ButtonsOf(group)->button(index))
        button->setChecked(true);
}

void TfrmPrintSelection::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmPrintSelection::FormShow()
{
    GuardedCall("TfrmPrintSelection::FormShow -> ", [this] {
        CentreOnOwner(this);
        // Push buttons in a QDialog are auto-default, and one with the focus would take over the
        // Enter key. Print and Cancel give that up, so Enter goes to Preview, which also gets the
        // focus.
        btnPrint->setDefault(false);
        btnPrint->setAutoDefault(false);
        btnCancel->setDefault(false);
        btnCancel->setAutoDefault(false);
        btnPreview->setAutoDefault(true);
        btnPreview->setDefault(true);
        btnPreview->setFocus();
    });
}

void TfrmPrintSelection::OnSelectionChanged(QGroupBox *sender, int itemIndex)
{
    // Without this, -1 would be stored as 255 in the unsigned byte.
    if (itemIndex < 0)
        return;
    if (sender == rgPrintMethod)
        PrintMethod = static_cast<std::uint8_t>(itemIndex);
    else if (sender == rgDivesToPrint)
        DivesToPrint = static_cast<std::uint8_t>(itemIndex);
}

void TfrmPrintSelection::btnPrintClick()
{
    // Set before done(), as the caller reads it once the dialog has closed.
    Output = 0;
    done(mrOk);
}

void TfrmPrintSelection::btnPreviewClick()
{
    Output = 1;
    done(mrOk);
}

void TfrmPrintSelection::btnCancelClick()
{
    // Output keeps its earlier value. Escape and the window's close button end a QDialog with 0
    // instead of this 2, so a caller should test for mrOk.
    done(mrCancel);
}
