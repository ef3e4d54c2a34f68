// Construction of the logbook data module: the search for the database file, the first-start logbook,
// the schema upgrade and the lookup data set; the query data sets of SetDataSetSQL.
#include "datastore/TNembo9Data.h"

#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9DataRequests.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString kSettings = QStringLiteral("Settings");
const QString kDatabase = QStringLiteral("Database");

QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TNembo9Data::TNembo9Data(const TNembo9DataSettings &settings)
{
    AttachRequestObservers();
    m_communityPassword.clear();
    m_communityUserName.clear();
    try {
        const platform::ProgramFolders &folders = platform::Folders();
        TIniFile ini(platform::IniFilePath());
        const QString fileName = QString::fromLatin1(DatabaseFileName);
        const QString programDefault = WithSlash(folders.dataFolder) + fileName;
        const QString commonDefault = GetSpecialFolderPath(35) + fileName;
        const QString &password = settings.databasePassword;

        // A first start: the new logbook takes the place of the file an installation would ship. Another
        // program started at the same moment may be building it: CreateLogbook waits for that one and
        // then finds the file, which the attempts below open.
        if (!ini.ValueExists(kSettings, kDatabase) && !QFileInfo::exists(programDefault) &&
            !QFileInfo::exists(commonDefault)) {
            QDir().mkpath(folders.dataFolder);
            QString error;
            if (!CreateLogbook(programDefault, password, &error) && !QFileInfo::exists(programDefault))
                ShowFailure(QStringLiteral("TNembo9Data::Constructor:"), error);
        }

        // A damaged file has told the user so (which file, that it was left as it is, that another can be
        // opened): it is not tried again, the other default is not tried in its place, the file-open
        // dialog is offered at once, and no second message follows unless the user picks a file.
        QStringList damaged;
        auto attempt = [&](const QString &path) {
            if (damaged.contains(path))
                return false;
            const bool opened = OpenDataBase(path, password, true);
            if (OpenFoundDamage())
                damaged << path;
            return opened;
        };
        bool open = attempt(ini.ReadString(kSettings, kDatabase, programDefault));
        if (!open && damaged.isEmpty())
            open = attempt(commonDefault);
        if (!open) {
            platform::FileOpenRequest request;
            request.initialFolder = folders.programFolder;
            request.filter = QStringLiteral("Varvik database (*.mdb)|*.mdb");
            request.defaultExtension = QStringLiteral(".mdb");
            const std::optional<QString> picked = platform::Dialogs().OpenFileName(request);
            if (picked)
                ini.WriteString(kSettings, kDatabase, *picked);
            // After a damaged file, Cancel ends the search: the message said what there is to do.
            if (picked || damaged.isEmpty())
                open = attempt(ini.ReadString(kSettings, kDatabase, commonDefault));
        }
        m_damageTold = !damaged.isEmpty();
        if (!open) {
            if (damaged.isEmpty())
                platform::ShowMessage(FixString(13015) + QStringLiteral("Check that ") +
                                      GetSpecialFolderPath(35) + QStringLiteral(" is present and writeable"));
            return;
        }
        // Said once, here: every change the user tries later fails with its own message, and the start
        // below writes nothing to such a file.
        if (ReadOnly())
            platform::ShowMessage(QStringLiteral("The logbook %1 is read-only: it can be read, but nothing "
                                                 "can be changed or saved in it.")
                                      .arg(DatabasePath()));

        GearFolderId = -1;
        BookmarkQuerySlot = SampleQuerySlot = LogQuerySlot = LogHeaderSlot = DuplicateTestSlot = -1;
        ChartSamplesSlot = -1;
        TreeSlot = -1;
        ItemsChanged = MediaChanged = GearChanged = PlacesChanged = SamplesChanged = false;

        UpgradeDatabase();

        QuerySlot = CreateDataSet(QStringLiteral("Select userid from Items where 0"), nullptr, QString(),
                                  QString(), clUseClient, ltPessimistic, 1000, ctKeyset);
        if (QuerySlot >= 0) {
            OpenDataSet(QuerySlot);
            m_ready = true;
        }
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::Constructor:"), e);
    }
}

TNembo9Data::~TNembo9Data()
{
    m_communityPassword.clear();
    m_communityUserName.clear();
    // Detached before the layer's destructor kills the slots and closes the connection.
    m_requestObservers.reset();
}

QString TNembo9Data::GetSpecialFolderPath(int folder)
{
    const platform::ProgramFolders &folders = platform::Folders();
    return WithSlash(folder == 35 ? folders.commonDataFolder : folders.userDataFolder);
}

void TNembo9Data::SetDataSetSQL(int kind, const QString &sql, const QVariantList &params)
{
    int *slot = kind == 1   ? &BookmarkQuerySlot
                : kind == 2 ? &SampleQuerySlot
                : kind == 3 ? &LogQuerySlot
                            : nullptr;
    if (slot == nullptr)
        return;
    if (*slot == -1) {
        *slot = CreateDataSet(sql, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000, ctKeyset,
                              params);
        if (*slot >= 0)
            OpenDataSet(*slot);
    } else {
        RefreshDataSet2(*slot, sql, params);
    }
}

void TNembo9Data::ShowFailure(const QString &prefix, const QString &message) const
{
    platform::ShowMessage(prefix + message);
}

void TNembo9Data::ShowFailure(const QString &prefix, const std::exception &error) const
{
    ShowFailure(prefix, ErrorMessage(error));
}

QString TNembo9Data::ErrorMessage(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}
