// What the log details page's source files share among themselves: holding back a data set's
// notifications while several of its fields are written, writing one field, and a flag that is cleared on
// every way out of a scope (the user page takes the held notifications too).
#pragma once

#include "datastore/TADODataSet.h"

#include <QVariant>

namespace logdetails
{

// Holds back the notifications of a data set until the scope ends, whatever way it ends (none: nothing).
class UpdatesHeld
{
public:
    explicit UpdatesHeld(TADODataSet *dataSet) : m_dataSet(dataSet)
    {
        if (m_dataSet != nullptr)
            m_dataSet->DisableControls();
    }
    ~UpdatesHeld()
    {
        if (m_dataSet != nullptr)
            m_dataSet->EnableControls();
    }
    UpdatesHeld(const UpdatesHeld &) = delete;
    UpdatesHeld &operator=(const UpdatesHeld &) = delete;

private:
    TADODataSet *m_dataSet;
};

// Puts the data set's current row into edit state (unless it is edited or inserted already) and sets
// the field; the caller posts.
inline void WriteField(TADODataSet *dataSet, const char *name, const QVariant &value)
{
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
    dataSet->FieldByName(QString::fromLatin1(name))->SetValue(value);
}

// Sets the flag for the scope and clears it on every way out.
class FlagSet
{
public:
    explicit FlagSet(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagSet() { m_flag = false; }
    FlagSet(const FlagSet &) = delete;
    FlagSet &operator=(const FlagSet &) = delete;

private:
    bool &m_flag;
};

} // namespace logdetails
