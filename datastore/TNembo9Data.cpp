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

        // A first start: the new logbook takes the place of the file an installation would ship.
        if (!ini.ValueExists(kSettings, kDatabase) && !QFileInfo::exists(programDefault) &&
            !QFileInfo::exists(commonDefault)) {
            QDir().mkpath(folders.dataFolder);
            QString error;
            if (!CreateLogbook(programDefault, password, &error))
                ShowFailure(QStringLiteral("TNembo9Data::Constructor:"), error);
        }

        bool open = OpenDataBase(ini.ReadString(kSettings, kDatabase, programDefault), password, true);
        if (!open)
            open = OpenDataBase(commonDefault, password, true);
        if (!open) {
            platform::FileOpenRequest request;
            request.initialFolder = folders.programFolder;
            request.filter = QStringLiteral("Varvik database (*.mdb)|*.mdb");
            request.defaultExtension = QStringLiteral(".mdb");
            if (std::optional<QString> picked = platform::Dialogs().OpenFileName(request))
                ini.WriteString(kSettings, kDatabase, *picked);
            open = OpenDataBase(ini.ReadString(kSettings, kDatabase, commonDefault), password, true);
        }
        if (!open) {
            platform::ShowMessage(FixString(13015) + QStringLiteral("Check that ") +
                                  GetSpecialFolderPath(35) + QStringLiteral(" is present and writeable"));
            return;
        }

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
