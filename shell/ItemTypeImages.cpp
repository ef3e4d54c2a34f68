// The item-kind icons, drawn with simple shapes in the program's colours.
#include "ItemTypeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace
{
// Gives each paint function the same start: a 16 x 16 canvas with smoothed edges, whose
// coordinates run from 0 to 16 with y growing downwards.
QIcon Draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared first; what a painter leaves untouched
    // stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
}

void Folder(QPainter &p, const QColor &colour)
{
    // The outline is derived from the fill, so one colour defines the folder: darker(160) divides
    // the brightness by 1.6, taking 245 to about 153.
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    QPainterPath path;
    // Many corners lie on half coordinates, where a pen one pixel wide covers a single row or
    // column of pixels instead of blurring over two.
    path.moveTo(1.5, 4.5);
    path.lineTo(6, 4.5);
    path.lineTo(7.5, 6);
    path.lineTo(14.5, 6);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

// Sets its own pens and brushes and leaves them changed, so whatever is drawn over it must set its
// own too.
void DiveLog(QPainter &p)
{
    p.setPen(QColor(20, 60, 120));
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(30, 110, 200), 1.5));
    QPainterPath profile;
    profile.moveTo(3.5, 4);
    profile.lineTo(5.5, 11);
    profile.lineTo(10, 11);
    profile.lineTo(12.5, 4);
    // drawPath fills even an open path, so without this the page's brush would fill the area
    // inside the profile line.
    p.setBrush(Qt::NoBrush);
    p.drawPath(profile);
}
void TravelReport(QPainter &p)
{
    p.setPen(QColor(90, 60, 30));
    p.setBrush(QColor(250, 240, 215));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(150, 120, 80), 1));
    for (double y : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

// The mark of an item that is published on the community service: a small green globe.
void PublishedBadge(QPainter &p)
{
    // Fills only the lower right corner, from 8.5 to 15.5 both ways. It must be drawn after the
    // page, which would otherwise cover it.
    p.setPen(QColor(20, 90, 40));
    p.setBrush(QColor(80, 190, 90));
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    // Without a fill, the narrow ellipse leaves the line across the globe visible.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
    p.drawEllipse(QRectF(10.5, 8.5, 3, 7));
}
} // namespace

TImageList MakeItemTypeImages()
{
    // All 21 places, 0 to 20, start with a painter that draws nothing. Places 11 and 19 are not
    // set below and so become transparent icons, which keep the indexes after them in step.
    std::vector<std::function<void(QPainter &)>> icons(21, [](QPainter &) {});
    icons[0] = [](QPainter &p) { // user
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(240, 190, 140));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.setBrush(QColor(40, 90, 160));
        p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    };
    icons[1] = [](QPainter &p) { Folder(p, QColor(120, 170, 230)); };
    icons[2] = [](QPainter &p) { Folder(p, QColor(245, 205, 90)); };
    icons[3] = [](QPainter &p) { DiveLog(p); };
    icons[4] = [](QPainter &p) { // simulation
        p.setPen(QColor(30, 110, 50));
        p.setBrush(QColor(225, 245, 225));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(QColor(30, 150, 60), 1.5));
        // A polyline is never filled, so the light background brush may stay set here.
        p.drawPolyline(QPolygonF({{3, 5}, {5, 11}, {9, 9}, {13, 5}}));
    };
    icons[5] = [](QPainter &p) { // gear: a mask
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(120, 200, 230));
        p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
        p.drawEllipse(QRectF(8.5, 4.5, 6, 6));
    };
    icons[6] = [](QPainter &p) { // video or sound
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(70, 70, 80));
        p.drawRect(QRectF(1.5, 3.5, 10, 9));
        p.setBrush(QColor(200, 60, 60));
        p.drawPolygon(QPolygonF({{11.5, 8}, {15, 4.5}, {15, 11.5}}));
    };
    icons[7] = [](QPainter &p) { // picture
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(150, 210, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // The hill and the sun have no outline; the pen must be dropped after the frame, which
        // needs it.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 70));
        p.drawPolygon(QPolygonF({{2, 13}, {7, 6}, {11, 13}}));
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(QRectF(10, 4, 3, 3));
    };
    icons[8] = [](QPainter &p) { // site: a dive flag
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.drawLine(QPointF(3, 1.5), QPointF(3, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 30));
        p.drawRect(QRectF(3.5, 2, 10, 7));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(3.5, 2.5), QPointF(13.5, 8.5));
    };
    icons[9] = [](QPainter &p) { // location: a globe
        p.setPen(QColor(20, 80, 140));
        p.setBrush(QColor(90, 160, 220));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The inner ellipse would otherwise be filled too, with its outline still showing.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    };
    icons[10] = [](QPainter &p) { // boat
        p.setPen(QColor(60, 40, 20));
        p.setBrush(QColor(170, 110, 60));
        p.drawPolygon(QPolygonF({{1, 10}, {15, 10}, {12, 14}, {4, 14}}));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{8, 2}, {8, 9}, {13, 9}}));
    };
    icons[12] = [](QPainter &p) { // delete
        p.setPen(QPen(QColor(200, 30, 30), 2.5));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    };
    icons[13] = [](QPainter &p) { // shortcut: a dive log with a link arrow
        DiveLog(p);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The white box covers the log's lower left corner, so that the black arrow drawn next
        // stands out against it.
        p.drawRect(QRectF(0.5, 8.5, 7, 7));
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(QPointF(2, 14), QPointF(6, 10));
        p.drawLine(QPointF(3.5, 10), QPointF(6, 10));
        p.drawLine(QPointF(6, 10), QPointF(6, 12.5));
    };
    icons[14] = [](QPainter &p) { TravelReport(p); };
    icons[15] = [](QPainter &p) { // published travel report
        TravelReport(p);
        PublishedBadge(p);
    };
    icons[16] = [](QPainter &p) { // published dive log, and a community's log
        DiveLog(p);
        PublishedBadge(p);
    };
    icons[17] = [](QPainter &p) { // dive computer: a wrist instrument with its strap
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 90, 100));
        // The strap comes first and runs the full height; the case drawn over it hides its middle,
        // so only the ends show.
        p.drawRect(QRectF(5.5, 0.5, 5, 15));
        p.setBrush(QColor(60, 110, 170));
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
        p.setBrush(QColor(200, 230, 255));
        p.drawRect(QRectF(4.5, 5.5, 7, 5));
    };
    icons[18] = [](QPainter &p) { // dive kit: a bag
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(240, 140, 40));
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 9), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5.5, 2.5, 5, 4), 1.5, 1.5);
    };
    icons[20] = [](QPainter &p) { // compare
        p.setPen(QPen(QColor(30, 110, 200), 1.5));
        // Both lines share their ends at 1, 3 and 15, 3 and differ in depth, 12 against 9, so they
        // stay apart in the middle. The second is drawn on top where they meet.
        p.drawPolyline(QPolygonF({{1, 3}, {4, 12}, {11, 12}, {15, 3}}));
        p.setPen(QPen(QColor(220, 80, 40), 1.5));
        p.drawPolyline(QPolygonF({{1, 3}, {5, 9}, {10, 9}, {15, 3}}));
    };
    TImageList list;
    // Add numbers the icons in the order they come, so the position in the vector becomes the
    // index that callers use.
    for (const auto &paint : icons)
        list.Add(Draw(paint));
    return list;
}
