// The program's own splitter bar: the class library's splitter with a grip of hatched diagonal double
// lines and a small red arrow at the middle or at one end of the bar. The main window places one beside
// the left column and one above the bottom panel.
#pragma once

#include "Splitter.h"

#include <QImage>

#include <array>

// Where the arrow stands along the bar; with apCenter the hatching is mirrored at the middle.
enum TArrowPlace { apCenter, apLeftOrTop, apRightOrBottom };

class TVarvikSplitter : public TSplitter
{
    Q_OBJECT
public:
    // The bar starts 8 pixels thick; the form then gives it the thickness it places it with.
    explicit TVarvikSplitter(QWidget *owner, TAlign align = alLeft);
    ~TVarvikSplitter() override;

    TArrowPlace ArrowPlace() const { return m_arrowPlace; }
    bool ArrowBackgr() const { return m_arrowBackgr; }
    // Both store a new value and let the application run its pending events once; neither repaints the
    // bar, so the new look shows at its next paint.
    void setArrowPlace(TArrowPlace place);
    void setArrowBackGr(bool clear);

    static const QColor LightColour;
    static const QColor DarkColour;
    static const QColor ArrowColour;
    // The arrow's size along and across the bar.
    static constexpr int ArrowLength = 30;
    static constexpr int ArrowThickness = 5;

protected:
    void Paint() override;

private:
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    void DrawBevel();
    void DrawHatching();
    void DrawArrow();

    TArrowPlace m_arrowPlace = apCenter;
    bool m_arrowBackgr = true;
    // Rebuilt on every paint, 30 pixels long and as thick as the bar.
    QImage m_arrow;
    std::array<QPoint, 3> m_triangle;
    TRect m_working;
};
