// Fixture of the data module tests.
#include "ModuleTestSupport.h"

ModuleTest::ModuleTest()
{
    m_db = OpenModule();
    m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna"));
    logbook::OpenUserTree(*m_db, m_user.user);
    m_dialogs.Clear();
}

ModuleTest::~ModuleTest()
{
    m_db.reset();
}

std::unique_ptr<TNembo9Data> ModuleTest::OpenModule(const TNembo9DataSettings &settings)
{
    return std::make_unique<TNembo9Data>(settings);
}

void ModuleTest::SetUserSetting(const QString &key, int value)
{
    Ini().WriteInteger(QStringLiteral("Settings"), key + QString::number(m_user.user), value);
}

int ModuleTest::TreeCurrentId()
{
    TADODataSet *tree = m_db->GetDataSet(m_db->TreeSlot);
    return tree != nullptr && !tree->IsEmpty() ? tree->FieldByName(QStringLiteral("ITEMID"))->AsInteger()
                                               : -1;
}
