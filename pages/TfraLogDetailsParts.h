// What the log details page's source files share among themselves: holding back a data set's
// notifications while several of its fields are written, writing one field, a flag that is cleared on
// every way out of a scope, and form rows whose captions are set again on a language change (the user
// page takes the held notifications and the form rows too).
#pragma once

#include "datastore/TADODataSet.h"

#include <QFormLayout>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <type_traits>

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

// A form row made with a blank caption label, so that the row's caption can be set (and set again) later.
template <class Field> void AddRow(QFormLayout *form, Field *field)
{
    auto *label = new QLabel;
    if constexpr (std::is_base_of_v<QWidget, Field>)
        label->setBuddy(field); // as a row made with its caption text
    form->addRow(label, field);
}

// Sets the caption of the form row whose field is the widget, or a layout that holds it, in a form anywhere
// below root; nothing for a widget that no row with a caption label holds.
inline void SetRowCaption(const QWidget *root, QWidget *field, const QString &caption)
{
    for (QFormLayout *form : root->findChildren<QFormLayout *>())
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            if (item == nullptr || label == nullptr)
                continue;
            if (item->widget() == field ||
                (item->layout() != nullptr && item->layout()->indexOf(field) >= 0)) {
                if (auto *text = qobject_cast<QLabel *>(label->widget()))
                    text->setText(caption);
                return;
            }
        }
}

} // namespace logdetails
