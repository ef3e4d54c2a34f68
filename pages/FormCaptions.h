// Captions that a page sets again on every language change. A form row is made with an empty label that
// has the field as its buddy (so that a caption's mnemonic reaches the field), and the page's retranslateUi
// puts the caption in the language in force; a list's columns then grow to what their new captions need.
#pragma once

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <type_traits>

// A form row for a field widget or layout, with a blank caption label that retranslateUi fills.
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

// The same in a known form, for a field widget.
inline void SetRowCaption(QFormLayout *form, QWidget *field, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
        label->setText(caption);
}

// The width a header section needs for its caption, margins included.
inline int HeaderCaptionWidth(const QHeaderView *header, const QString &caption)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}

