// What a canvas draws the same way on every back end, from the back end's own
// lines.
#include "Canvas.h"

void Canvas::frameRect(Rect r)
{
    moveTo(Point{r.left, r.top});
    lineTo(Point{r.right, r.top});
    lineTo(Point{r.right, r.bottom});
    lineTo(Point{r.left, r.bottom});
    lineTo(Point{r.left, r.top});
}

void Canvas::clearTo(Colour colour, Rect area)
{
    setFillColour(colour);
    setPenColour(colour);
    fillRect(area);
    frameRect(area);
}
