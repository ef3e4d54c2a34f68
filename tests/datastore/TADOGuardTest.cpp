// The data-access layer's guard: whatever a method's work throws (the layer's own error, a std::exception
// from Qt or the standard library, an exhausted heap, or something that is no exception class at all),
// the method reports its prefix and the message and answers its neutral value; nothing leaves.
#include "DatastoreTestSupport.h"

#include "datastore/TADOGuard.h"

#include <functional>
#include <new>
#include <stdexcept>

namespace
{

// What a listener of the data set throws, and the message the report must carry.
struct Thrown {
    const char *name;
    std::function<void()> raise;
    QString message;
};

const std::vector<Thrown> &AllKinds()
{
    static const std::vector<Thrown> kinds = {
        {"layer", [] { throw EDatabaseError(QStringLiteral("Der Datensatz ist gesperrt")); },
         QStringLiteral("Der Datensatz ist gesperrt")},
        {"standard", [] { throw std::runtime_error("vector::_M_range_check"); },
         QStringLiteral("vector::_M_range_check")},
        {"memory", [] { throw std::bad_alloc(); }, QStringLiteral("Out of memory")},
        {"other", [] { throw 7; }, QStringLiteral("Unknown exception")},
    };
    return kinds;
}

// A value that Qt cannot turn into text without an exception (a converter of a caller's own type).
struct Unprintable {
};

} // namespace

TEST(CurrentDataErrorTest, NamesEveryKindOfException)
{
    for (const Thrown &kind : AllKinds()) {
        try {
            kind.raise();
        } catch (...) {
            EXPECT_EQ(CurrentDataError(), kind.message) << kind.name;
        }
    }
}

class TADOGuardTest : public DatabaseTest
{
protected:
    TADOGuardTest()
    {
        AddItem(33, QStringLiteral("Blue Hole"));
        AddItem(33, QStringLiteral("Canyon"));
        m_slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITEMID"));
        m_db->OpenDataSet(m_slot);
    }
    ~TADOGuardTest() override { m_db->GetDataSet(m_slot)->RemoveListener(m_listener); }

    // From now on every notification of the data set throws.
    void ThrowFromListener(const Thrown &kind)
    {
        m_listener = m_db->GetDataSet(m_slot)->AddListener([raise = kind.raise](TDataEvent event) {
            if (event != TDataEvent::Destroying)
                raise();
        });
    }

    int m_slot = -1;
    int m_listener = -1;
};

// Each operation moves or changes the data set, so its listener is told; the operation's answer is its
// neutral value.
struct GuardedOperation {
    const char *name;
    QString prefix;
    std::function<bool(TADOData &db, int slot)> answersNeutrally;
};

TEST_F(TADOGuardTest, EveryKindOfExceptionBecomesTheMethodsReportAndNeutralAnswer)
{
    const std::vector<GuardedOperation> operations = {
        {"NextDataSetRecord", QStringLiteral("TADOData::NextDataSetRecord:\n"),
         [](TADOData &db, int slot) {
             db.NextDataSetRecord(slot);
             return true;
         }},
        {"LocateDataSetRecord", QStringLiteral("TADOData::LocateDataSetRecord:\n"),
         [](TADOData &db, int slot) {
             return !db.LocateDataSetRecord(slot, QStringLiteral("NAME"), QStringLiteral("Canyon"), false,
                                            true);
         }},
        {"RefreshDataSet1", QStringLiteral("TADOData::RefreshDataSet1:\n"),
         [](TADOData &db, int slot) { return db.RefreshDataSet1(slot) == 0; }},
        {"EditDataSetField", QStringLiteral("TADOData::EditDataSetField:\n"),
         [](TADOData &db, int slot) {
             db.EditDataSetField(slot, QStringLiteral("NAME"), QStringLiteral("Reef"));
             return true;
         }},
    };
    for (const Thrown &kind : AllKinds()) {
        for (const GuardedOperation &op : operations) {
            SCOPED_TRACE(std::string(op.name) + " with an exception of kind " + kind.name);
            m_db->FirstDataSetRecord(m_slot);
            ThrowFromListener(kind);
            m_reports.clear();
            bool neutral = false;
            EXPECT_NO_THROW(neutral = op.answersNeutrally(*m_db, m_slot));
            EXPECT_TRUE(neutral);
            ASSERT_FALSE(m_reports.isEmpty());
            EXPECT_EQ(m_reports.front(), op.prefix + kind.message);
            m_db->GetDataSet(m_slot)->RemoveListener(m_listener);
            m_db->GetDataSet(m_slot)->Cancel();
        }
    }
}

TEST_F(TADOGuardTest, NothingLeavesWhenTheReporterFailsToo)
{
    m_db->SetErrorReporter(
        [](const QString &) { throw std::runtime_error("no screen for the message box"); });
    ThrowFromListener(AllKinds()[1]);
    EXPECT_NO_THROW(m_db->FirstDataSetRecord(m_slot));
    EXPECT_NO_THROW(m_db->NextDataSetRecord(m_slot));
    EXPECT_EQ(m_db->RefreshDataSet2(m_slot, QStringLiteral("SELECT * FROM ITEMS")), 0);
}

TEST_F(TADOGuardTest, AnInsertThatMeetsAForeignExceptionIsRolledBackWhole)
{
    // The second record's value throws a std::exception while it is made text for its column.
    QMetaType::registerConverter<Unprintable, QString>(
        [](const Unprintable &) -> QString { throw std::runtime_error("no text for this value"); });
    const int before = m_db->GetDataSetRecordCount(m_slot);
    m_db->ClearRecords();
    m_db->AddRecord();
    m_db->AddField(QStringLiteral("NAME"), QStringLiteral("Wreck"));
    m_db->AddRecord();
    m_db->AddField(QStringLiteral("NAME"), QVariant::fromValue(Unprintable{}));
    int result = 0;
    EXPECT_NO_THROW(result = m_db->InsertRecords(QStringLiteral("Items"), QStringLiteral("ITEMID"), false));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_db->BufferedRecordCount(), 0);
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports[0], QStringLiteral("TADOData::InsertRecords:\nTable:ITEMS\nno text for this value"));
    EXPECT_EQ(m_db->RefreshDataSet1(m_slot), before);
}
