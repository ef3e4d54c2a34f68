// Media files hung on logbook items and dive-plan links of dive logs.
#include "ModuleTestSupport.h"

using namespace logbook;

namespace
{

// Follows a media file from the choice of its kind by extension to the item row stored under its
// parent, and a dive plan from its link to the removal of the log it belongs to. Refused input is
// checked twice, by the returned value and by counting rows, so that a call that fails but still
// writes something is noticed.
class MediaTest : public ModuleTest
{
};

// The text after the last dot of the file name is compared whole and without regard to case. So
// Reef.JPG is a picture, a.jpe is not taken for a jpeg, a.wmf.txt counts as txt, and the dot in
// the folder name of /photos.jpg/readme gives no extension.
TEST(MediaKindTest, WholeExtensionsOfTheListsDecideTheKind)
{
    const std::pair<const char *, int> cases[] = {
        {"/photos/Reef.JPG", ikPicture},
        {"a.jpeg", ikPicture},
        {"a.bmp", ikPicture},
        {"a.ico", ikPicture},
        {"a.emf", ikPicture},
        {"clip.wmf", ikVideoOrSound},
        {"clip.asf", ikVideoOrSound},
        {"clip.avi", ikVideoOrSound},
        {"clip.mpeg", ikVideoOrSound},
        {"song.wma", ikVideoOrSound},
        {"song.mp3", ikVideoOrSound},
        {"song.wav", ikVideoOrSound},
        {"song.snd", ikVideoOrSound},
        {"a.jpe", -1},
        {"a.mp", -1},
        {"a.wmf.txt", -1},
        {"a.gif", -1},
        {"a.png", -1},
        {"a.mp4", -1},
        {"noextension", -1},
        {"/photos.jpg/readme", -1},
        {"C:\\Fotos\\Riff.Jpg", ikPicture},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(TNembo9Data::MediaKindOfFile(QString::fromUtf8(path)), kind) << path;
}

TEST_F(MediaTest, AMediaFileIsStoredByItsPathUnderItsItem)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);
    // The fixture opened the tree before this log was added, so it is opened again ahead of the
    // check on the tree's current row.
    OpenUserTree(*m_db, m_user.user);

    const int picture = m_db->AddMMedia(QStringLiteral("/home/anna/Photos/Turtle.JPG"), log);

    auto value = [&](const char *column) { return ItemValue(*m_db, picture, QString::fromLatin1(column)); };
    EXPECT_EQ(value("TYPE").toInt(), ikPicture);
    EXPECT_EQ(value("ICONID").toInt(), 7);
    EXPECT_EQ(value("NAME").toString(), QStringLiteral("Turtle.JPG"));
    EXPECT_EQ(value("NOTES").toString(), QStringLiteral("/home/anna/Photos/Turtle.JPG"));
    EXPECT_EQ(value("PARENT").toInt(), log);
    EXPECT_EQ(value("USERID").toInt(), m_user.user);
    EXPECT_TRUE(value("ALLOWMOVE").toBool());
    EXPECT_TRUE(value("ALLOWDELETE").toBool());
    EXPECT_TRUE(m_db->MediaChanged);
    // Adding a file also moves the tree to the new item.
    EXPECT_EQ(TreeCurrentId(), picture);

    const int video = m_db->AddMMedia(QStringLiteral("/home/anna/clip.wmf"), log);
    EXPECT_EQ(ItemValue(*m_db, video, QStringLiteral("TYPE")).toInt(), ikVideoOrSound);
    EXPECT_EQ(ItemValue(*m_db, video, QStringLiteral("ICONID")).toInt(), 6);
}

TEST_F(MediaTest, AFileOfNoListedKindIsRefusedAndNothingIsWritten)
{
    // Cleared first, so that a refused call that set the mark would show at the end.
    m_db->MediaChanged = false;
    EXPECT_EQ(m_db->AddMMedia(QStringLiteral("/home/anna/anim.gif"), m_user.myDives), -1);
    EXPECT_EQ(m_db->AddMMedia(QStringLiteral("/home/anna/README"), m_user.myDives), -1);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("ITEMS"), QStringLiteral("TYPE IN (26, 27)")), 0);
    EXPECT_FALSE(m_db->MediaChanged);
}

TEST_F(MediaTest, ALogKeepsOnePlanLinkWhichGoesWithTheLog)
{
    const int log = AddDiveLog(*m_db, m_user, QStringLiteral("Reef"), 1, 40000.0);

    EXPECT_EQ(m_db->LinkDivePlan(QStringLiteral("/plans/first.vqb"), log, 1), 1);
    // This id differs from the one that made the link, so the UserId check below shows whether
    // replacing the link rewrites its owner.
    m_db->CurrentUserId = 4711;
    // The result is 1 for a new link and -1 when the log already had one. In the second case the
    // row is kept and takes the new file name, while PlanID stays 1 although 2 is passed here.
    EXPECT_EQ(m_db->LinkDivePlan(QStringLiteral("/plans/second.vqb"), log, 2), -1);

    ASSERT_EQ(CountRows(*m_db, QStringLiteral("DivePlans")), 1);
    EXPECT_EQ(
        ValueOf(*m_db, QStringLiteral("DivePlans"), QStringLiteral("FileName"), QStringLiteral("LogID"), log),
        QVariant(QStringLiteral("/plans/second.vqb")));
    EXPECT_EQ(
        ValueOf(*m_db, QStringLiteral("DivePlans"), QStringLiteral("PlanID"), QStringLiteral("LogID"), log)
            .toInt(),
        1);
    EXPECT_EQ(
        ValueOf(*m_db, QStringLiteral("DivePlans"), QStringLiteral("UserId"), QStringLiteral("LogID"), log)
            .toInt(),
        m_user.user);

    m_db->RemoveItem(log, false);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("DivePlans")), 0);
}

TEST_F(MediaTest, APlanLinkToALogThatDoesNotExistIsRefused)
{
    // The third possible result, 0, means that no log has this id and no row was written.
    EXPECT_EQ(m_db->LinkDivePlan(QStringLiteral("/plans/x.vqb"), 999999, 1), 0);
    EXPECT_EQ(CountRows(*m_db, QStringLiteral("DivePlans")), 0);
}

} // namespace
