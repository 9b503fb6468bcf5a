#pragma once

class QTableView;
class QTreeView;

namespace songtao {

// Keeps every heading and every cell of a short list whole: from now on each
// column of `view` is widened, as rows arrive, to the widest of its heading
// and its cells, and never made narrower than the form made it; a list
// filled afresh narrows again to what it holds. Each row is measured once,
// when it comes, so it suits lists of a reader's loans, a session's scans or
// the overdue loans, not lists of the whole catalogue. Call it once the view
// has its model and its designed widths.
void keepColumnsWhole(QTableView *view);
// The same for a tree's columns after its first, which holds the branches
// (and texts spanning the whole row).
void keepColumnsWhole(QTreeView *view);

} // namespace songtao
