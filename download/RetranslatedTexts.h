// The texts of a download form that are set again when the language changes: each is kept as the setter
// that puts it on its widget, run once when it is kept and again from the form's retranslateUi.
//
//     m_texts.Keep(label, [label] { label->setText(tr("Select COM-Port:")); });
//     m_texts.Fixed(box, "TfrabNembo9", QT_TRANSLATE_NOOP("TfrabNembo9", "Reset max. depth to zero"));
//     m_texts.Keep(lblCount, [this] { lblCount->setText(tr("%1 dives").arg(m_count)); }); // state text
//     ...
//     void X::retranslateUi() { m_texts.Apply(); }
//
// A setter kept again for the same widget and role replaces the one before, so a text that follows the
// form's state is kept by the function that sets it for the state.
#pragma once

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class TRetranslatedTexts
{
public:
    using Setter = std::function<void()>;

    // role tells two texts of one widget apart (its text, its tool tip).
    void Keep(const QObject *widget, Setter set, int role = 0)
    {
        set();
        for (Entry &entry : m_setters)
            if (entry.widget == widget && entry.role == role) {
                entry.set = std::move(set);
                return;
            }
        m_setters.push_back({widget, role, std::move(set)});
    }
    // A label whose text is a translated fixed text.
    template <class Text> QLabel *Label(QLabel *label, Text text)
    {
        Keep(label, [label, text] { label->setText(text()); });
        return label;
    }
    // A widget whose text is a fixed text of the translation context, marked where it is written with
    // QT_TRANSLATE_NOOP(context, text): a label, button or action its text, a group box its title.
    template <class Widget> Widget *Fixed(Widget *widget, const char *context, const char *source)
    {
        Keep(widget, [widget, context, source] {
            const QString text = QCoreApplication::translate(context, source);
            if constexpr (std::is_base_of_v<QGroupBox, Widget>)
                widget->setTitle(text);
            else
                widget->setText(text);
        });
        return widget;
    }
    void Apply() const
    {
        for (const Entry &entry : m_setters)
            entry.set();
    }

private:
    struct Entry {
        const QObject *widget;
        int role;
        Setter set;
    };
    // In the order kept, so that a text built from another one's state follows it.
    std::vector<Entry> m_setters;
};
