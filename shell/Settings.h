// The settings dialog: the user page (personal data, units, cylinders and the language frame) above a
// Close button. The main window prepares it, runs it modally and frees it (TfrmMain::mnuSettingsClick).
// The user page comes with its own unit, which places it in panUserPage as frabUser1 and gives its
// language frame through LanguageFrame(); until then the dialog holds no page.
#pragma once

#include <QDialog>

class QPushButton;
class TfraChangeLang;

class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *owner = nullptr);

    // Closes the dialog.
    void Button1Click(QObject *sender);
    // The language frame of the user page; null while the dialog holds no user page.
    TfraChangeLang *LanguageFrame() const { return m_languageFrame; }
    // Places the user page's language frame for the main window to wire.
    void SetLanguageFrame(TfraChangeLang *frame) { m_languageFrame = frame; }

    // The client area above the bottom panel, which the user page fills.
    QWidget *panUserPage;
    QWidget *panBottom;
    QPushButton *Button1;

    // The title and the button in the language in force; the user page sets its own texts.
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    TfraChangeLang *m_languageFrame = nullptr;
};
