#pragma once

class QWidget;

namespace songtao {

// Settings the Designer forms carry as dynamic properties because Designer
// has no place for them: "columnWidths" on list views ("50,350,..."),
// "integerOnly" on edit boxes that take digits only, "spinnerOnly" on spin
// boxes whose text changes through their buttons alone. Every edit box
// takes at most kMaxTextCharacters. Applied once after setupUi to every
// child of `root`.
void applyFormSettings(QWidget *root);

// Tab moves on from every list and table below `root` to the next control,
// as everywhere else on a page, and the arrow keys move within them: a
// table that kept Tab for its cells would hold a keyboard user inside it.
void letTabLeaveLists(QWidget *root);

} // namespace songtao
