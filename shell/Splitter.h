// The class library's splitter bar as the forms place it: a bar aligned to one side of its parent, right
// beside the aligned control that it resizes when the user drags it, with a minimum size, a bevel and
// OnMoved and OnPaint handlers. Components with a look of their own override Paint.
//
//     auto *bar = new TSplitter(client, alLeft);
//     bar->SetThickness(6);
//     bar->MinSize = 200;
//     bar->ControlSize = [this] { return m_leftWidth; };
//     bar->SetControlSize = [this](int width) { SetLeftWidth(width); }; // the owner lays its panels out
//
// The owner keeps the neighbour's size and places the bar: the bar only reads and writes that size, so a
// form whose panels follow stored sizes keeps one place where the layout happens.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// Where a control is aligned within its parent.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A rectangle as the class library's canvas takes it: right and bottom lie just outside, and arithmetic
// on it may leave right below left (an empty rectangle), which the drawing operations then skip.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    void Inflate(int dx, int dy);
    void Offset(int dx, int dy);
    friend bool operator==(const TRect &, const TRect &) = default;
};

class TSplitter : public QWidget
{
    Q_OBJECT
public:
    // Aligned left (the class library's default) unless another alignment is given.
    explicit TSplitter(QWidget *owner, TAlign align = alLeft);

    TAlign Align() const { return m_align; }
    // Also gives the bar the cursor of its direction of movement.
    void SetAlign(TAlign align);
    bool Beveled() const { return m_beveled; }
    void SetBeveled(bool beveled);
    // The bar's size across its direction: the width of a left or right bar, the height of a top or
    // bottom bar. The owner's layout reads it when it places the bar.
    int Thickness() const { return m_thickness; }
    void SetThickness(int thickness);

    // Neither the neighbour nor what remains of the parent beside it becomes smaller than this by
    // dragging.
    int MinSize = 30;
    // The aligned neighbour's size along the bar's direction of movement, and the setter that applies a
    // dragged size to it. Without both, dragging changes nothing.
    std::function<int()> ControlSize;
    std::function<void(int size)> SetControlSize;
    // After a drag changed the neighbour's size.
    std::function<void(TSplitter *sender)> OnMoved;
    // At the end of every paint, with Canvas() still drawing on the bar.
    std::function<void(TSplitter *sender)> OnPaint;

    // The painter of the paint under way; null outside Paint.
    QPainter *Canvas() const { return m_canvas; }
    TRect ClientRect() const { return {0, 0, width(), height()}; }
    // The colour the bar fills itself with: its parent's unless it was given its own.
    QColor Color() const;

    // The canvas operations of the class library that the painting uses; an empty rectangle draws nothing.
    void FillRect(const TRect &rect, const QColor &colour);
    // A one-pixel frame just inside the rectangle.
    void FrameRect(const TRect &rect, const QColor &colour);
    // A line from `from` up to, but without, the pixel at `to`: on the bar, or on a picture's painter.
    void Line(QPoint from, QPoint to, const QColor &colour);
    static void Line(QPainter &painter, QPoint from, QPoint to, const QColor &colour);

protected:
    // The plain bar: its colour, the bevel when set, then OnPaint.
    virtual void Paint();
    // The bevel's frames, of the highlight colour and black, across the bar.
    void DrawBevelFrames();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The mouse position along the direction of movement, in the parent's coordinates, which do not move
    // with the bar while it is dragged.
    int AlongMovement(const QMouseEvent *event) const;
    // The largest size the neighbour may take: what leaves MinSize to the rest of the parent.
    int MaxControlSize() const;

    TAlign m_align = alLeft;
    bool m_beveled = false;
    int m_thickness = 3;
    QPainter *m_canvas = nullptr;
    bool m_dragging = false;
    int m_pressedAt = 0;
    int m_sizeAtPress = 0;
    int m_maxSize = 0;
};
