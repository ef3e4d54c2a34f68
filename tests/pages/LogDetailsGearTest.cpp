// The log details page's gear lists and attachments offscreen on a fixture logbook: which gear shows on
// which side, moving gear, new gear, renaming in place, the preview, opening and deleting attachments.
#include "LogDetailsFixture.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/FileOpener.h"
#include "shell/DataAwareGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

constexpr int kGearLink = 21;
constexpr int kGear = 35;
constexpr int kDiveKit = 96;
constexpr int kPicture = 26;
constexpr int kVideo = 27;

// Each test writes its rows straight into the tables, then calls Show once so that the page reads
// them. After that it works the page's own handlers and checks both the lists on screen and the
// stored rows. The attachment tests further down build on the same dive and helpers.
class LogDetailsGearTest : public LogDetailsFixture
{
protected:
    // The gear folder is set by hand and is the same one AddGear writes to, so gear made by a test
    // and gear made by the page have one parent. Setting it to -1 later stands for a logbook
    // without a gear folder.
    LogDetailsGearTest()
    {
        m_data->GearFolderId = m_user.diveGear;
        m_log = AddDive(QStringLiteral("Reef"), 1);
    }
    // The number also shifts the start by whole days: dive 1 begins at 45001.5 and dive 2 at
    // 45002.5, so no two dives of a test share a start time.
    int AddDive(const QString &name, int number)
    {
        return logbook::AddDiveLog(*m_data, m_user, name, number, kStart + number, {},
                                   {{QStringLiteral("DISTANCE"), 1800}, {QStringLiteral("I_CUSTOM27"), 0}});
    }
    // Plain gear gets icon 5 and a kit icon 18. The item is put in the user's gear folder and is
    // not linked to a dive until Link is called.
    int AddGear(int type, const QString &name)
    {
        return logbook::AddItem(*m_data, type, name, m_user.diveGear, m_user.user,
                                {{QStringLiteral("ICONID"), type == kGear ? 5 : 18}});
    }
    // Returns the id of the link row, which is an item of its own with its own NAME, separate from
    // the gear's id.
    int Link(int gear, int log) { return m_data->CopyGearAsNewDiveItem(gear, log); }
    // The tree is read again first, because rows inserted straight into the tables are not yet in
    // the data set the page works on. Gear and links therefore have to be made before this call.
    // The gear lists are then loaded for the dive and pending events run before a test looks at
    // them.
    void Show()
    {
        ReadTree();
        m_page->SetValues(m_log, -1);
        m_page->PageControlDiveInfo->SetActivePage(m_page->TabSheet1);
        m_page->LoadGearList(m_log);
        QApplication::processEvents();
    }
    // Sorted, so the expected lists are written alphabetically and do not depend on the order of
    // the rows on screen. Only top-level nodes are read.
    static QStringList Names(QTreeWidget *list, int column)
    {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(column);
        names.sort();
        return names;
    }
    QStringList Left() const { return Names(m_page->dxGearListIN, TfraLogDetails::colINName); }
    QStringList Right() const { return Names(m_page->dxGearListALL, TfraLogDetails::colALLName); }
    // Gives the first node of that name, or null if there is none. The tests use the result at
    // once, so the name must be on the right at that moment. They look the node up again after
    // each change instead of keeping the pointer, since a reload may replace the nodes.
    QTreeWidgetItem *RightNode(const QString &name) const
    {
        for (int i = 0; i < m_page->dxGearListALL->topLevelItemCount(); ++i)
            if (m_page->dxGearListALL->topLevelItem(i)->text(TfraLogDetails::colALLName) == name)
                return m_page->dxGearListALL->topLevelItem(i);
        return nullptr;
    }
    // A link is stored as a child of its dive, so counting link rows by parent gives the gear on
    // that dive.
    int Links(int log)
    {
        return logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND PARENT = ?"),
                                  {kGearLink, log});
    }

    int m_log = -1;
};

TEST_F(LogDetailsGearTest, LinkedGearShowsOnTheLeftOnlyAndGearLinkedElsewhereStaysOnTheRight)
{
    const int kit = AddGear(kDiveKit, QStringLiteral("Warm water kit"));
    AddGear(kGear, QStringLiteral("Fins"));
    const int computer = AddGear(kGear, QStringLiteral("Computer"));
    Link(kit, m_log);
    // The computer is linked to dive 2 while the page shows dive 1. It must still be offered on
    // the right, whereas the kit, linked to dive 1, must be missing there.
    const int other = AddDive(QStringLiteral("Wreck"), 2);
    Link(computer, other);
    Show();
    EXPECT_EQ(Left(), QStringList{"Warm water kit"});
    EXPECT_EQ(Right(), (QStringList{"Computer", "Fins"}));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(LogDetailsGearTest, MovingSelectedGearMakesAndRemovesLinks)
{
    for (const char *name : {"Fins", "Mask", "Torch", "Knife"})
        AddGear(kGear, QString::fromLatin1(name));
    Show();
    // "-->" with nothing selected on the left does nothing.
    m_page->AddRemoveGear(m_page->btnFrom);
    EXPECT_EQ(Links(m_log), 0);

    // Three nodes are selected before the single call, so this also proves that one click moves
    // the whole selection: links go from 0 to 3 and only Knife remains.
    for (const char *name : {"Fins", "Mask", "Torch"})
        RightNode(QString::fromLatin1(name))->setSelected(true);
    m_page->AddRemoveGear(m_page->btnTo);
    EXPECT_EQ(Links(m_log), 3);
    EXPECT_EQ(Left(), (QStringList{"Fins", "Mask", "Torch"}));
    EXPECT_EQ(Right(), QStringList{"Knife"});
    EXPECT_TRUE(m_page->btnTo->isEnabled());
    // A null override cursor means that no wait cursor was left set after the move.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Whichever gear comes first is taken, so the checks below compare counts and not names: links
    // fall from 3 to 2 and the right side grows from 1 to 2.
    m_page->dxGearListIN->topLevelItem(0)->setSelected(true);
    m_page->AddRemoveGear(m_page->btnFrom);
    EXPECT_EQ(Links(m_log), 2);
    // The gear item itself stays.
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {kGear}), 4);
    EXPECT_EQ(Right().size(), 2);
}

TEST_F(LogDetailsGearTest, NewGearAndKitsAreAddedUnlessCancelled)
{
    Show();
    auto count = [&](int type) {
        return logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND PARENT = ?"),
                                  {type, m_user.diveGear});
    };
    m_dialogs.AnswerInput(std::nullopt);
    m_page->tlbAddGearClick(m_page->btnNew);
    EXPECT_EQ(count(kGear), 0);
    // An empty text counts as an answer here and still adds an item, unlike the cancelled box
    // above, which returns no value.
    m_dialogs.AnswerInput(QString());
    m_page->tlbAddGearClick(m_page->btnNew);
    EXPECT_EQ(count(kGear), 1);
    m_dialogs.AnswerInput(QStringLiteral("Cold water"));
    m_page->btnNewKitClick(m_page->btnNewKit);
    EXPECT_EQ(count(kDiveKit), 1);
    EXPECT_TRUE(Right().contains("Cold water"));
    // The two entries are the gear added with the empty answer and the new kit.
    EXPECT_EQ(Right().size(), 2);
    // Without a gear folder nothing is added.
    m_data->GearFolderId = -1;
    m_dialogs.AnswerInput(QStringLiteral("Hood"));
    m_page->tlbAddGearClick(m_page->btnNew);
    EXPECT_EQ(logbook::CountRows(*m_data, QStringLiteral("ITEMS"), QStringLiteral("NAME = ?"), {"Hood"}), 0);
}

TEST_F(LogDetailsGearTest, RenamingInPlaceKeepsToEachListsLength)
{
    const int fins = AddGear(kGear, QStringLiteral("Fins"));
    const int mask = AddGear(kGear, QStringLiteral("Mask"));
    const int link = Link(fins, m_log);
    Show();
    // Thirty characters lie between the two limits: the left list accepts them and the right one
    // does not. With the nine characters of "Full mask" accepted below, the right list's limit is
    // somewhere from 9 to 29.
    const QString thirty(30, QLatin1Char('F'));
    // On the left: the link and its gear get the name.
    m_page->dxGearListIN->topLevelItem(0)->setText(TfraLogDetails::colINName, thirty);
    QApplication::processEvents();
    EXPECT_EQ(Stored(link, "NAME").toString(), thirty);
    EXPECT_EQ(Stored(fins, "NAME").toString(), thirty);
    // On the right the same name is too long: nothing is stored and the list shows the stored name again.
    RightNode(QStringLiteral("Mask"))->setText(TfraLogDetails::colALLName, thirty);
    QApplication::processEvents();
    EXPECT_EQ(Stored(mask, "NAME").toString(), "Mask");
    EXPECT_TRUE(Right().contains("Mask"));
    // A short one is stored.
    RightNode(QStringLiteral("Mask"))->setText(TfraLogDetails::colALLName, QStringLiteral("Full mask"));
    QApplication::processEvents();
    EXPECT_EQ(Stored(mask, "NAME").toString(), "Full mask");
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

// ------------------------------------------------------------------------------------------- attachments

class LogDetailsMediaTest : public LogDetailsGearTest
{
protected:
    // The full path is kept in NOTES and the bare file name becomes the item's name. Nothing is
    // checked on disk, so a test can attach a file that does not exist.
    int Attach(int type, const QString &path)
    {
        return logbook::AddItem(*m_data, type, QFileInfo(path).fileName(), m_log, m_user.user,
                                {{QStringLiteral("NOTES"), path}});
    }
    // Writes a real 40 by 30 JPEG, because the preview has to be able to load it.
    QString Picture(const QString &name)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Attachments must be in the tables before this call, since Show is what reads the tree again.
    void ShowMedia()
    {
        Show();
        m_page->PageControlDiveInfo->SetActivePage(m_page->TabImages);
        QApplication::processEvents();
    }
    // The change handler is called by hand as well, so the preview does not depend on the grid
    // reporting the move, which it may not do if the row already has the focus.
    void Focus(int row)
    {
        m_page->dxAnnotationList->SetFocusedRow(row);
        m_page->dxAnnotationListChangeNodeEx(m_page->dxAnnotationList);
    }
};

TEST_F(LogDetailsMediaTest, ThePreviewShowsPicturesAndTellsWhatItCannotShow)
{
    const QString moved = Picture(QStringLiteral("moved.jpg"));
    const QString shown = Picture(QStringLiteral("reef.jpg"));
    Attach(kPicture, shown);
    Attach(kVideo, QDir(m_dir.path()).filePath(QStringLiteral("turtle.avi")));
    Attach(kPicture, moved);
    ASSERT_TRUE(QFile::remove(moved));
    ShowMedia();
    ASSERT_EQ(m_page->dxAnnotationList->RowCount(), 3);
    // The order of the rows is not assumed: each row's expectation is chosen by the file name it
    // shows.
    for (int row = 0; row < 3; ++row) {
        Focus(row);
        const QString name = m_page->dxAnnotationList->CellText(row, QStringLiteral("colAnnotationPicture"));
        if (name == "reef.jpg") {
            EXPECT_TRUE(m_page->imgAnnotation->isVisible());
            EXPECT_FALSE(m_page->panNoImage->isVisible());
        } else {
            EXPECT_FALSE(m_page->imgAnnotation->isVisible()) << name.toStdString();
            EXPECT_TRUE(m_page->panNoImage->isVisible()) << name.toStdString();
            // The video was never created on disk, yet it must get the text for videos (12040).
            // The text 12045 is for the picture whose file was removed.
            EXPECT_EQ(m_page->panNoImage->text(), name == "turtle.avi" ? FixString(12040) : FixString(12045));
        }
        EXPECT_TRUE(m_page->btnDeleteMedia->isEnabled());
    }
}

TEST_F(LogDetailsMediaTest, DeletingAnAttachmentLeavesTheFileAndCancelKeepsIt)
{
    const QString path = Picture(QStringLiteral("reef.jpg"));
    const int item = Attach(kPicture, path);
    ShowMedia();
    Focus(0);
    m_dialogs.AnswerQuestion(platform::DialogAnswer::Cancel);
    m_page->btnDeleteMediaClick(m_page->btnDeleteMedia);
    // A deleted item has no row to read, so its ITEMID comes back as an invalid value. That is how
    // the two halves of this test tell kept from deleted.
    EXPECT_TRUE(Stored(item, "ITEMID").isValid());
    EXPECT_EQ(m_page->dxAnnotationList->RowCount(), 1);

    m_dialogs.AnswerQuestion(platform::DialogAnswer::Ok);
    m_page->btnDeleteMediaClick(m_page->btnDeleteMedia);
    EXPECT_FALSE(Stored(item, "ITEMID").isValid());
    EXPECT_EQ(m_page->dxAnnotationList->RowCount(), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(m_dialogs.Messages().isEmpty()) << Messages();
}

TEST_F(LogDetailsMediaTest, ADoubleClickOpensOnlyAnExistingMediaFile)
{
    platform::RecordingFileOpener opener;
    // While this object lives, the page's requests to open a file go to the recorder, which only
    // notes the path.
    platform::ScopedFileOpener installed(opener);
    const QString picture = Picture(QStringLiteral("reef.jpg"));
    const QString script = QDir(m_dir.path()).filePath(QStringLiteral("run.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    Attach(kPicture, picture);
    // The script exists and is attached as a video, so neither the item's type nor the file's
    // existence is enough to have it opened. The recorder must end up with the picture alone.
    Attach(kVideo, script);
    ShowMedia();
    for (int row = 0; row < 2; ++row) {
        Focus(row);
        m_page->dxAnnotationListDblClick(m_page->dxAnnotationList);
    }
    EXPECT_EQ(opener.opened, QStringList{picture});
}

// The pictures are for looking at: the test checks only that both could be saved and compares them
// with nothing. ShowMedia has already loaded the gear lists, so the second picture needs just the
// change of tab.
TEST_F(LogDetailsMediaTest, Screenshot)
{
    const QString folder = QStringLiteral(QZ_TEST_OUTPUT_DIR);
    Attach(kPicture, Picture(QStringLiteral("reef.jpg")));
    Attach(kVideo, QDir(m_dir.path()).filePath(QStringLiteral("turtle.avi")));
    const int kit = AddGear(kDiveKit, QStringLiteral("Warm water kit"));
    AddGear(kGear, QStringLiteral("Fins"));
    AddGear(kGear, QStringLiteral("Dive computer"));
    Link(kit, m_log);
    ShowMedia();
    Focus(0);
    QApplication::processEvents();
    EXPECT_TRUE(m_page->grab().toImage().save(QDir(folder).filePath("log_details_TabImages.png")));
    m_page->PageControlDiveInfo->SetActivePage(m_page->TabSheet1);
    QApplication::processEvents();
    EXPECT_TRUE(m_page->grab().toImage().save(QDir(folder).filePath("log_details_TabSheet1.png")));
}

} // namespace
