// The program's own splitter bar and its drawing (see the header).
#include "VarvikSplitter.h"

#include <QCoreApplication>
#include <QPainter>

const QColor TVarvikSplitter::LightColour(244, 244, 244);
const QColor TVarvikSplitter::DarkColour(148, 144, 139);
const QColor TVarvikSplitter::ArrowColour(187, 0, 0);

namespace
{

// Where the triangle and its light and dark edges start along the arrow's length.
constexpr int arrowOffset = 10;

} // namespace

TVarvikSplitter::TVarvikSplitter(QWidget *owner, TAlign align) : TSplitter(owner, align)
{
    SetThickness(8);
}

TVarvikSplitter::~TVarvikSplitter() = default;

void TVarvikSplitter::setArrowPlace(TArrowPlace place)
{
    if (place == m_arrowPlace)
        return;
    m_arrowPlace = place;
    QCoreApplication::processEvents();
}

void TVarvikSplitter::setArrowBackGr(bool clear)
{
    if (clear == m_arrowBackgr)
        return;
    m_arrowBackgr = clear;
    QCoreApplication::processEvents();
}

void TVarvikSplitter::Paint()
{
    m_working = ClientRect();
    if (Beveled())
        DrawBevel();
    DrawHatching();
    DrawArrow();
    if (OnPaint)
        OnPaint(this);
}

void TVarvikSplitter::DrawBevel()
{
    DrawBevelFrames();
    // The hatching covers the frames again; what the bevel leaves is the smaller working rectangle that
    // the arrow is placed in.
    m_working = ClientRect();
    switch (Align()) {
    case alTop:
    case alBottom:
        m_working.Inflate(-2, -4);
        break;
    case alLeft:
    case alRight:
        m_working.Inflate(-4, -2);
        break;
    case alClient:
        m_working.Inflate(-4, -4);
        break;
    case alNone:
        break;
    }
}

void TVarvikSplitter::DrawHatching()
{
    FillRect(ClientRect(), Color());
    if (Align() == alNone || Align() == alClient)
        return;
    const bool vertical = Vertical();
    const int thickness = vertical ? width() : height();
    const int length = vertical ? height() : width();
    if (thickness <= 0)
        return;
    for (int k = 0; k * thickness < length; ++k) {
        const int start = k * thickness;
        const int end = (k + 1) * thickness;
        // Past the middle of a centred bar the lines slope the other way, so that the grip points at
        // the arrow from both ends.
        const bool mirrored = m_arrowPlace == apCenter && end > length / 2;
        QPoint from;
        QPoint to;
        if (vertical) {
            from = mirrored ? QPoint(thickness, end) : QPoint(thickness, start);
            to = mirrored ? QPoint(0, start) : QPoint(0, end);
        } else {
            from = mirrored ? QPoint(start, 0) : QPoint(end, 0);
            to = mirrored ? QPoint(end, thickness) : QPoint(start, thickness);
        }
        Line(from, to, LightColour);
        Line(from + QPoint(1, 0), to + QPoint(1, 0), DarkColour);
    }
}

void TVarvikSplitter::DrawArrow()
{
    if (Align() == alNone || Align() == alClient)
        return;
    const bool vertical = Vertical();
    const int thickness = vertical ? width() : height();
    if (thickness <= 0)
        return;

    // The bitmap: a triangle pointing up (top and bottom bars) or left (left and right bars) with a
    // light and a dark edge, on the bar's colour.
    constexpr int o = arrowOffset;
    m_arrow = vertical ? QImage(thickness, ArrowLength, QImage::Format_RGB32)
                       : QImage(ArrowLength, thickness, QImage::Format_RGB32);
    m_arrow.fill(Color());
    {
        QPainter bitmap(&m_arrow);
        if (vertical)
            m_triangle = {QPoint(4, o + 1), QPoint(1, o + 4), QPoint(4, o + 7)};
        else
            m_triangle = {QPoint(o + 1, 4), QPoint(o + 4, 1), QPoint(o + 7, 4)};
        // Filled, then outlined edge by edge as the class library's polygons are, so that every corner
        // pixel is the arrow's.
        bitmap.setPen(Qt::NoPen);
        bitmap.setBrush(ArrowColour);
        bitmap.drawPolygon(m_triangle.data(), int(m_triangle.size()));
        for (std::size_t i = 0; i < m_triangle.size(); ++i)
            Line(bitmap, m_triangle[i], m_triangle[(i + 1) % m_triangle.size()], ArrowColour);
        if (vertical) {
            Line(bitmap, QPoint(4, o), QPoint(0, o + 4), LightColour);
            Line(bitmap, QPoint(1, o + 5), QPoint(5, o + 9), DarkColour);
        } else {
            Line(bitmap, QPoint(o, 4), QPoint(o + 4, 0), LightColour);
            Line(bitmap, QPoint(o + 8, 4), QPoint(o + 4, 0), DarkColour);
        }
    }

    // Its place in the working rectangle; the halves are arithmetic shifts, as a working rectangle that
    // the bevel made thinner than the arrow leaves a negative difference.
    const int w = m_working.Width();
    const int h = m_working.Height();
    // Where the arrow starts along the bar, in a working span that starts there and is that long.
    const auto along = [this](int start, int length) {
        switch (m_arrowPlace) {
        case apLeftOrTop:
            return start;
        case apRightOrBottom:
            return start + length - ArrowLength;
        case apCenter:
            break;
        }
        return start + ((length - ArrowLength) >> 1);
    };
    TRect place;
    if (vertical) {
        place.Left = m_working.Left + ((w - ArrowThickness) >> 1);
        place.Top = along(m_working.Top, h);
        place.Right = place.Left + ArrowThickness;
        place.Bottom = place.Top + ArrowLength;
        if (m_arrowBackgr)
            FillRect({m_working.Left + 2, place.Top, m_working.Right, place.Bottom}, Color());
    } else {
        place.Top = m_working.Top + ((h - ArrowThickness) >> 1);
        place.Left = along(m_working.Left, w);
        place.Right = place.Left + ArrowLength;
        place.Bottom = place.Top + ArrowThickness;
        if (m_arrowBackgr)
            FillRect({place.Left, m_working.Top, place.Right, m_working.Bottom}, Color());
    }
    const QRect source = QRect(0, 0, place.Width(), place.Height()).intersected(m_arrow.rect());
    if (Canvas() != nullptr)
        Canvas()->drawImage(QPoint(place.Left, place.Top), m_arrow, source);
}
