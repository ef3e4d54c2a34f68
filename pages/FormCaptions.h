// Captions that a page sets again on every language change. A form row is made with an empty label that
// has the field as its buddy (so that a caption's mnemonic reaches the field), and the page's retranslateUi
// puts the caption in the language in force; a list's columns then grow to what their new captions need.
#pragma once

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>

#include <algorithm>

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

// The width a header section needs for its caption, margins included.
inline int HeaderCaptionWidth(const QHeaderView *header, const QString &caption)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}

// Widens every shown section that cuts its caption; the others keep their widths.
inline void FitHeaderCaptions(QHeaderView *header)
{
    if (header->model() == nullptr)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString caption = header->model()->headerData(section, header->orientation()).toString();
        if (!caption.isEmpty())
            header->resizeSection(
                section, std::max(header->sectionSize(section), HeaderCaptionWidth(header, caption)));
    }
}
