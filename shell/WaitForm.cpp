// The wait window (see the header).
#include "WaitForm.h"

#include "FormPlacement.h"
#include "GuardedCall.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// Builds a small window that stays on top, with a message and a button whose press only raises a
// flag. Mouse and Escape both go through the button's click, so there is one path to Cancelled.
// Showing the window does not clear that flag: a press stays recorded until a caller resets it.
TWaitForm *WaitForm = nullptr;

TWaitForm::TWaitForm(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192)); // silver
    setPalette(colours);
    setAutoFillBackground(true);
    resize(396, 85);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setFont(QFont(QStringLiteral("Verdana"), 10));
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setGeometry(rect());
    // The label covers the whole window, so mouse events pass through it to the form; the button,
    // created later, lies above it.
    lblMessage->setAttribute(Qt::WA_TransparentForMouseEvents);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(142, 56, 96, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    Cancelled = false;
    // Comes last, as it writes to both children.
    retranslateUi();
}

void TWaitForm::retranslateUi()
{
    // The design's message stays until a caller gives its own.
    if (lblMessage->text() == m_designMessage) {
        // Both texts are empty on the first call, so the design's message goes in; later a
        // caller's own text differs from it and is kept.
        m_designMessage = tr("wait while doing something...");
        lblMessage->setText(m_designMessage);
    }
    btnCancel->setText(tr("Cancel"));
}

void TWaitForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void TWaitForm::btnCancelClick()
{
    GuardedCall("TWaitForm::btnCancelClick -> ", [this] { Cancelled = true; });
}

void TWaitForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    GuardedCall("TWaitForm::FormShow -> ", [this, event] {
        // A spontaneous show comes from the window system, such as a restore after minimising, and
        // leaves the window where the user had it.
        if (!event->spontaneous())
            CentreOnOwner(this);
    });
}

// The Cancel button is the form's cancel button: Escape presses it.
void TWaitForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
