#include "SelectedObject.h"

SelectedObject::SelectedObject(HDC context, HGDIOBJ object)
    : context(context),
      previous(context && object ? SelectObject(context, object) : nullptr)
{
}

SelectedObject::~SelectedObject()
{
    // A failed selection changed nothing, so there is nothing to put back.
    if (previous && previous != HGDI_ERROR)
        SelectObject(context, previous);
}
