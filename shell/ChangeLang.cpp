// The language frame (see the header).
#include "ChangeLang.h"

#include "Ask.h"
#include "GuardedCall.h"
#include "Main.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/LocaleStore.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

namespace
{

// Shows the prefix and the message of the exception being handled through the frame's Log.
void LogCurrentException(TfraChangeLang &frame, const char *prefix)
{
    // Reads the exception in flight, so this is to be called from inside a catch block.
    frame.Log(QString::fromLatin1(prefix) + CurrentExceptionMessage());
}

} // namespace

TfraChangeLang::TfraChangeLang(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraChangeLang"));
    setFixedSize(245, 48);
    lblLangTitle = new QLabel(this);
    lblLangTitle->setObjectName(QStringLiteral("lblLangTitle"));
    lblLangTitle->move(1, 11);
    cmbLang = new QComboBox(this);
    cmbLang->setObjectName(QStringLiteral("cmbLang"));
    cmbLang->setGeometry(103, 8, 106, cmbLang->sizeHint().height());
    // Each entry is a language's name in that language, the same in every language of the program.
    cmbLang->setProperty("showsData", true);
    // A choice of the user's, never a fill of the frame's own, applies a language.
    connect(cmbLang, &QComboBox::activated, this, [this] { cmbLangChange(cmbLang); });
    try {
        FillLangCombo();
        m_applyChange = true;
    } catch (...) {
        LogCurrentException(*this, "TfraChangeLang::TfraChangeLang :");
    }
    // Comes after the fill, because it also looks at the combo's entries.
    retranslateUi();
}

void TfraChangeLang::retranslateUi()
{
    lblLangTitle->setText(tr("Language"));
    lblLangTitle->adjustSize();
    // The lone entry of a program without other languages carries no locale.
    if (cmbLang->count() == 1 && !cmbLang->itemData(0).isValid())
        cmbLang->setItemText(0, tr("English"));
}

void TfraChangeLang::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void TfraChangeLang::FillLangCombo()
{
    try {
        // 1.
        cmbLang->clear();
        // 2, 3.
        const QList<platform::TLocaleId> locales = GetAvailableResources(platform::Folders().executablePath);
        // Entry i of the combo must stay locales[i]: byPrimary returns a position in the list that
        // is then used as a combo index.
        for (const platform::TLocaleId lcid : locales)
            cmbLang->addItem(platform::GetWindowsLocaleName(lcid, true), QVariant::fromValue(lcid));
        if (locales.isEmpty()) {
            // 5.
            cmbLang->addItem(tr("English"));
            // The entry has no data, so SelectedLocale returns none for it and cmbLangChange would
            // stop at once.
            cmbLang->setEnabled(false);
            return;
        }
        // 4.
        cmbLang->setEnabled(true);
        const auto exact = [this](platform::TLocaleId lcid) {
            return cmbLang->findData(QVariant::fromValue(lcid));
        };
        const auto byPrimary = [&locales](platform::TLocaleId primary) {
            for (int i = 0; i < locales.size(); ++i)
                if (platform::GetPrimaryFromLocale(locales[i]) == primary)
                    return i;
            return -1;
        };
        // A negative index means not found yet; each later step runs only while it is still
        // negative, so the first match wins.
        int index = -1;
        // The stored choice comes first. An unknown abbreviation, or a language that is no longer
        // listed, leaves the index at -1 and the search goes on.
        if (const std::optional<QString> stored = platform::GetCurrentDefaultLocaleReg())
            if (const auto locale = platform::LocaleByAbbreviation(*stored))
                index = exact(locale->lcid);
        const platform::TLocaleId userDefault = platform::UserDefaultLocaleId();
        if (index < 0 && userDefault != 0)
            index = exact(userDefault);
        // Accepts another regional form of the user's language: with Austrian German as the
        // default and only German for Germany listed, the exact search fails and this one matches.
        if (index < 0 && userDefault != 0)
            index = byPrimary(platform::GetPrimaryFromLocale(userDefault));
        if (index < 0)
            index = byPrimary(platform::PrimaryEnglish);
        // If even English is not listed the index is still -1, and the combo shows no selection.
        cmbLang->setCurrentIndex(index);
    } catch (...) {
        LogCurrentException(*this, "TfraChangeLang::FillLangCombo:");
    }
}

std::optional<platform::TLocaleId> TfraChangeLang::SelectedLocale() const
{
    const QVariant data = cmbLang->currentData();
    if (cmbLang->currentIndex() < 0 || !data.isValid())
        return std::nullopt;
    return data.value<platform::TLocaleId>();
}

void TfraChangeLang::cmbLangChange(QObject *)
{
    // 1, 2.
    const std::optional<platform::TLocaleId> chosen = SelectedLocale();
    // Without a locale nothing is applied and neither callback runs.
    if (!chosen)
        return;
    // Kept in a local because refilling clears the combo, while the closing callback still needs
    // the language that was picked.
    const platform::TLocaleId locale = *chosen;
    // OnBeforeLangChange has to run before m_applyChange is tested, since the callback may set
    // that switch for this very choice.
    try {
        // 3.
        if (OnBeforeLangChange)
            OnBeforeLangChange(this, locale);
        // 4.
        if (!m_applyChange) {
            FillLangCombo();
            // Leaves the method altogether, so OnAfterLangChange is not called for a refused
            // choice.
            return;
        }
        // 5.
        if (LoadNewResourceDll(locale)) {
            // 6.
            if (!m_restartNeeded)
                ReinitializeForms();
            // Stored only after the language has loaded and, without a restart, the forms have
            // been set again; an exception before this point keeps the old choice. It must precede
            // the refill below, which selects the entry from the stored value.
            platform::SetCurrentDefaultLocaleReg(locale);
            // 7.
            if (m_restartNeeded) {
                // The choice is already stored, so answering No only keeps the program open. Any
                // answer other than mrYes counts as No.
                if (frmAsk->YesNo(FixString(865), FixString(922)) == TfrmAsk::mrYes) {
                    // The main window is closed if there is one, otherwise the window that holds
                    // the frame. A frame without a parent is its own window and is left open.
                    if (frmMain != nullptr)
                        frmMain->close();
                    else if (window() != this)
                        window()->close();
                }
            } else {
                FillLangCombo();
            }
        } else {
            // Nothing changed: the combo shows the language in force again, not the one that failed.
            FillLangCombo();
        }
    } catch (...) {
        LogCurrentException(*this, "TfraChangeLang::cmbLangChange:");
    }
    // 8.
    try {
        // Stands outside the first try, so it runs after a failed load or an exception too, and an
        // exception of its own is shown rather than passed on to the combo's signal.
        if (OnAfterLangChange)
            OnAfterLangChange(this, locale);
    } catch (...) {
        LogCurrentException(*this, "TfraChangeLang::cmbLangChange:");
    }
}

void TfraChangeLang::Log(const QString &text)
{
    // Log is called from catch blocks, so a failure to show the text is caught here and does not
    // escape from them.
    try {
        platform::ShowMessage(text);
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfraChangeLang::Log"));
    }
}
