#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace songtao {

// How one control of a form laid out by absolute geometry takes the room of
// a larger form, along one axis.
enum class Growth {
    Stay, // keeps its place and size
    Stretch, // its far edge follows the form's far edge
    Follow, // moves with the form's far edge, its size kept
    Centre, // moves by half the extra room, its size kept
};

struct GrowthRule
{
    QString name; // the control's objectName, a direct child of the form
    Growth across;
    Growth down;
};

// Lets a Designer form grow with its window: at the size it has now (its
// design size) every direct child keeps exactly the geometry it has now; a
// larger form gives the extra room by the rules. A child without a rule
// follows the far edge of any stretching child it lies beyond (buttons under
// a list stay under it) and otherwise stays. A smaller form than designed
// leaves everything at its design place. The children are those present at
// the call, so call it when the form is complete.
void growWithForm(QWidget *form, const QList<GrowthRule> &rules);

} // namespace songtao
