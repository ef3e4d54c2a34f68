// A list of icons addressed by index, in place of the class library's image lists: the item-kind icons
// that the logbook tree shows by the ICONID column and that the main window hands to the other trees
// and grids. An index outside the list gives no icon.
#pragma once

#include <QIcon>
#include <QList>

class TImageList
{
public:
    int Add(const QIcon &icon)
    {
        m_icons.append(icon);
        return static_cast<int>(m_icons.size()) - 1;
    }
    int Count() const { return static_cast<int>(m_icons.size()); }
    QIcon Icon(int index) const { return index >= 0 && index < Count() ? m_icons[index] : QIcon(); }

private:
    QList<QIcon> m_icons;
};
