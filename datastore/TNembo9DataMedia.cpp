// Picture, video and sound files hung on logbook items, and the dive-plan file linked to a dive log. The
// files stay where they are; the logbook keeps their paths.
#include "datastore/TNembo9Data.h"

const QString TNembo9Data::VideoFileList = QStringLiteral("*.mpeg;*.avi;*.mpg;*.wmf;*.asf;*.wm;*.wma;*.wmv");
const QString TNembo9Data::SoundFileList = QStringLiteral("*.wav;*.snd;*.wma;*.mp3");
const QString TNembo9Data::PictureFileList = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf");

namespace
{

// The file name without its folder; both separators count, since stored paths may come from Windows.
QString FileNameOf(const QString &path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool ListHolds(const QString &list, const QString &extension)
{
    return list.split(QLatin1Char(';')).contains(QLatin1Char('*') + extension);
}

} // namespace

int TNembo9Data::MediaKindOfFile(const QString &path)
{
    const QString name = FileNameOf(path);
    const int point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return -1;
    // Whole extensions, in lower case; the video list is asked first, so .wmf and .wma are videos.
    const QString extension = name.mid(point).toLower();
    if (ListHolds(VideoFileList, extension) || ListHolds(SoundFileList, extension))
        return ikVideoOrSound;
    if (ListHolds(PictureFileList, extension))
        return ikPicture;
    return -1;
}

int TNembo9Data::AddMMedia(const QString &path, int parent)
{
    try {
        const int kind = MediaKindOfFile(path);
        if (kind < 0)
            return -1;
        const int id = InsertItem({
            {QStringLiteral("NAME"), FileNameOf(path)},
            {QStringLiteral("NOTES"), path},
            {QStringLiteral("TYPE"), kind},
            {QStringLiteral("ICONID"), kind == ikPicture ? 7 : 6},
            {QStringLiteral("PARENT"), parent},
            {QStringLiteral("USERID"), CurrentUserId},
            {QStringLiteral("ALLOWMOVE"), true},
            {QStringLiteral("ALLOWDELETE"), true},
        });
        if (id > 0) {
            RefreshTree(TreeSlot, id);
            MediaChanged = true;
        }
        return id;
    } catch (const std::exception &e) {
        ShowFailure(QStringLiteral("TNembo9Data::AddMMedia :"), e);
        return -1;
    }
}

int TNembo9Data::LinkDivePlan(const QString &path, int logId, int planId)
{
    // One plan per log: an existing link takes the new path and keeps its plan id and user.
    if (ExecQuery(QStringLiteral("UPDATE DivePlans SET FileName = ? WHERE LogID = ?"), {path, logId}) > 0)
        return -1;
    const int inserted = ExecQuery(
        QStringLiteral("INSERT INTO DivePlans (LogID, UserId, PlanID, FileName) VALUES (?, ?, ?, ?)"),
        {logId, CurrentUserId, planId, path});
    return inserted < 0 ? 0 : inserted;
}
