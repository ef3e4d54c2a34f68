// Captions of form rows that a page sets again on every language change: the row is made with an empty
// label that has the field as its buddy (so that a caption's mnemonic reaches the field), and the page's
// retranslateUi puts the caption in the language in force.
#pragma once

#include <QFormLayout>
#include <QLabel>

inline QLabel *AddCaptionedRow(QFormLayout *form, QWidget *field)
{
    auto *label = new QLabel(field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
    return label;
}

inline void SetRowCaption(QFormLayout *form, QWidget *field, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
        label->setText(caption);
}
