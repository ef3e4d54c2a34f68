// Fixtures of the tree tests: a logbook-like ITEMS table in a temporary database, a notifier that records
// what the frames report and answers as a test tells it, and the outline of a model's tree as text.
#pragma once

#include "ImageList.h"
#include "TreeData.h"

#include "datastore/TADOData.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// QString in test messages.
void PrintTo(const QString &text, std::ostream *out);

// The fields of a reported record that tests compare.
struct Reported {
    int id;
    int type;
    QString title;
    bool operator==(const Reported &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Reported &r);
std::vector<Reported> Copy(const TTreeDataList &records);

class RecordingNotifier : public MTreeNotifier
{
public:
    struct Selection {
        std::vector<Reported> records;
        unsigned char kind;
    };
    std::vector<Selection> selections;
    std::vector<Reported> edited;
    std::vector<std::vector<Reported>> dragOvers, drops, deletes, deleted;
    std::vector<int> askedTypes;
    QString lastSource;
    bool allowSelect = false; // forces CanSelectNode to allow
    QString failSelect;       // when set, CanSelectNode throws it as the class library's error
    bool allowDrag = true;
    bool acceptDrop = true;
    bool confirmDelete = false;

    void SelectionChanged(QObject *, TTreeDataList &records, unsigned char kind) override;
    void CanSelectNode(QObject *, int type, bool &allow) override;
    void NodeEdited(QObject *, TTreeData *record) override;
    void CanDrag(TTreeDataList &, bool &allow) override { allow = allowDrag; }
    void DragOver(QObject *source, TTreeDataList &records, TTreeData *target, bool &accept) override;
    void DragDrop(QObject *source, QObject *, TTreeDataList &records, TTreeData *) override;
    void DeleteNodes(QObject *, TTreeDataList &records, bool &confirmed) override;
    void NodesDeleted(QObject *, TTreeDataList &records) override { deleted.push_back(Copy(records)); }
};

// A database with a small ITEMS table (ITEMID, USERID, PARENT, TYPE, ICONID, NAME, STARTTIME,
// I_CUSTOM24, B_CUSTOM2) and nine item icons.
class TreeTest : public ::testing::Test
{
protected:
    TreeTest();
    ~TreeTest() override;
    // A row; the icon is the logbook's for the type. Returns the ITEMID.
    int Add(int type, const QString &name, int parent, double start = 0, int link = 0);
    // The items in the logbook's data-set order (ICONID, STARTTIME, NAME), opened in a slot.
    int OpenItems();
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    std::unique_ptr<TADOData> m_db;
    QStringList m_reports;
    TImageList m_icons;
};

// The model's tree as "a[b,c],d" from the display texts of the first column.
QString Outline(const QAbstractItemModel &model, const QModelIndex &parent = {});

class QTreeView;
// The first node whose first-column text is title, searched depth-first.
QModelIndex Find(const QAbstractItemModel &model, const QString &title, const QModelIndex &parent = {});
// A mouse click in the middle of the node's title text.
void Click(QTreeView &view, const QModelIndex &index, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Key(QTreeView &view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
