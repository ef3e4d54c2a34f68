// The language frame: a combo of the languages whose catalogues the program has, and the switch to the one
// the user picks. It sits on the user page, in the main window and in the settings dialog; the main window
// sets its switches and callbacks (TfrmMain::WireLanguageFrame). The frame handles its combo's change
// itself, so the page that holds it must not forward the change again.
//   auto *lang = new TfraChangeLang(page);
//   lang->OnBeforeLangChange = [](TfraChangeLang *frame, platform::TLocaleId) { frame->SetApplyChange(true);
//   }; lang->SetRestartNeeded(true);
#pragma once

#include "platform/WindowsLocales.h"

#include <QFrame>

#include <functional>

class QComboBox;
class QLabel;

class TfraChangeLang : public QFrame
{
    Q_OBJECT
public:
    using TLangChangeEvent = std::function<void(TfraChangeLang *sender, platform::TLocaleId locale)>;

    explicit TfraChangeLang(QWidget *owner = nullptr);

    // Fills the combo with the available languages and selects the one in force (stored, else the user's
    // default language, its primary language, English); a lone disabled "English" when none is listed.
    void FillLangCombo();
    // Applies the language chosen in the combo; the combo's change handler.
    void cmbLangChange(QObject *sender);
    // With true, a language that loaded asks to close the program instead of setting the forms' texts
    // again.
    void SetRestartNeeded(bool restartNeeded) { m_restartNeeded = restartNeeded; }
    // With false, a choice applies nothing and the combo shows the language in force again.
    void SetApplyChange(bool applyChange) { m_applyChange = applyChange; }
    bool RestartNeeded() const { return m_restartNeeded; }
    bool ApplyChange() const { return m_applyChange; }
    // Shows the text in the plain message box.
    void Log(const QString &text);

    // The locale of the selected entry; none when nothing (or the lone "English") is selected.
    std::optional<platform::TLocaleId> SelectedLocale() const;

    TLangChangeEvent OnAfterLangChange;
    TLangChangeEvent OnBeforeLangChange;

    QLabel *lblLangTitle;
    QComboBox *cmbLang;

    // The title and the lone "English" entry in the language in force; the other entries are each
    // language's own name.
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    bool m_restartNeeded = false;
    bool m_applyChange = true;
};
