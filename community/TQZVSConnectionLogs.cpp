// Dive logs between the logbook and the community service: the upload of a stored log, the download of a
// service log and its storing as a new log of the logbook.
#include "TQZVSConnection.h"

#include "community/CommunityLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/TNembo9Data.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/UserDialogs.h"

using namespace community;

QString TQZVSConnection::ProgressPrefix(const VSTransferHeaderInfos &job, const QString &name)
{
    if (job.Total <= 1)
        return QString();
    return QStringLiteral("(%1/%2) ").arg(job.Index).arg(job.Total) + name + QLatin1Char('\n');
}

int TQZVSConnection::UploadLog(const VSTransferHeaderInfos &job)
{
    return Operation(-1, [&] {
        if (m_db == nullptr)
            return -1;
        Nembo9Log log;
        std::vector<Nembo9Sample> rows;
        if (m_db->LoadLog(job.ItemId, log, true, rows) != 0)
            return -1;
        const QString prefix = ProgressPrefix(job, log.title);
        ShowProgress(prefix + FixString(909), true);
        WriteRequest(QStringLiteral("VJB001A"), [&](pugi::xml_node msg) {
            AppendLogUpload(msg, log, rows, job.CommunityId, job.Publish);
        });
        rows.clear();
        rows.shrink_to_fit();

        ShowProgress(FixString(901), true);
        const int posted = PostRequest(QStringLiteral("VJB001A"), true, true);
        ShowProgress(prefix + FixString(903), true);
        const int result = CheckedResult(posted);
        ShowProgress(QString(), false);
        return result;
    });
}

int TQZVSConnection::DownloadLog(const VSTransferHeaderInfos &job)
{
    return Operation(-1, [&] {
        if (job.ItemType != 33 && job.ItemType != 1112)
            return -1;
        const QString prefix = ProgressPrefix(job, job.Name);
        ShowProgress(prefix + FixString(901), true);
        // A community's log (1112) is a dive log like the user's own.
        int result = RequestItem(job.ItemId, 33);
        if (result == 0 && !m_answerText.isEmpty()) {
            ShowProgress(prefix + FixString(903), true);
            // A Cancel while the text repainted: the log is not stored.
            if (Cancelled()) {
                result = -1;
            } else {
                StoreDownloadedLogs(job);
                if (m_db != nullptr && m_db->TreeSlot >= 0)
                    m_db->RefreshDataSet1(m_db->TreeSlot);
            }
        }
        ShowProgress(QString(), false);
        return result;
    });
}

void TQZVSConnection::StoreDownloadedLogs(const VSTransferHeaderInfos &job)
{
    if (m_db == nullptr)
        return;
    pugi::xml_document doc;
    ParseAnswer(m_answerText, doc);
    const pugi::xml_node msg = doc.document_element().child("MSG");
    if (!msg)
        return;
    // Read whole before anything is stored: a reply text that is no flag stops here with nothing stored.
    DownloadedLog d = ReadLogDownload(msg, *m_db);
    d.log.parentId = m_db->AllDivesFolderId;

    // The header, its rows and the shortcut are one log: a step that fails takes the others back with it,
    // so a failed download never leaves a log without its profile or a shortcut to nothing.
    bool stored = false;
    bool began = false;
    try {
        int id = -1;
        began = m_db->BeginTransaction();
        if (began) {
            stored = m_db->SaveLogHeader(d.log, id) == 0 && m_db->SaveLogSamples(d.samples, id) &&
                     m_db->SaveLogBookmarks(d.bookmarks, id);
            // "All dives" holds every log already. The shortcut goes in without re-querying and selecting
            // in the tree, which would move the row the pages edit; DownloadLog re-queries after the store.
            if (stored && job.TargetFolderType != ikAllDivesFolder)
                stored = m_db->AddDiveLog(d.log.title, id, job.TargetFolderId, false) > 0;
            stored = stored && m_db->CommitTransaction();
            if (!stored)
                m_db->RollbackTransaction();
        }
    } catch (const std::exception &e) {
        if (began)
            m_db->RollbackTransaction();
        m_db->ClearRecords();
        WaitScope waiting(*this);
        const auto *error = dynamic_cast<const Exception *>(&e);
        platform::ShowMessage(error != nullptr ? error->Message() : QString::fromUtf8(e.what()));
        return;
    }
    if (!stored) {
        m_db->ClearRecords();
        WaitScope waiting(*this);
        platform::ShowMessage(FixString(13025));
    }
}
