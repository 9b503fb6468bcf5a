/*
 * Repositions a form's direct child widgets as the form grows past the size it had when
 * growWithForm was called. FormGrowth records each child's geometry and its rule once, then infers
 * Follow for unruled controls lying beyond a stretching one. On each resize of the form, every
 * geometry is recomputed from its recorded rectangle plus the extra width and height. The form
 * owns the helper, children added later are not placed, and deleted ones are skipped through
 * QPointer. A form smaller than its design gives no extra, so its controls return to their design
 * geometry.
 */
#include "widgets/formgrowth.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace songtao {
namespace {

struct Placed
{
    QPointer<QWidget> control;
    // Positions are always computed from this rectangle, never from the current one, so repeated
    // resizes do not add up.
    QRect design;
    Growth across;
    Growth down;
};

// Start and length along one axis for `extra` pixels of room.
void grow(Growth growth, int extra, int &start, int &length)
{
    switch (growth) {
    case Growth::Stay:
        break;
    case Growth::Stretch:
        length += extra;
        break;
    case Growth::Follow:
        start += extra;
        break;
    // Half the extra, rounded toward zero: 7 extra pixels move the control by 3.
    case Growth::Centre:
        start += extra / 2;
        break;
    }
}

// The ranges are half-open, so two that only meet edge to edge, where start1 + length1 equals
// start2, do not overlap.
bool overlaps(int start1, int length1, int start2, int length2)
{
    return start1 < start2 + length2 && start2 < start1 + length1;
}

class FormGrowth final : public QObject
{
public:
    FormGrowth(QWidget *form, const QList<GrowthRule> &rules)
        : QObject(form), m_form(form), m_designSize(form->size())
    {
        // A rule is matched by objectName, and the first match wins. Unruled controls are recorded
        // by index so that their growth can be inferred afterwards.
        const QList<QWidget *> children = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isWindow())
                continue;
            const auto rule = std::find_if(rules.begin(), rules.end(), [child](const auto &r) {
                return r.name == child->objectName();
            });
            Placed placed{child, child->geometry(), Growth::Stay, Growth::Stay};
            if (rule != rules.end()) {
                placed.across = rule->across;
                placed.down = rule->down;
            } else {
                m_unruled.append(m_placed.size());
            }
            m_placed.append(placed);
        }
        inferUnruled();
        form->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form && event->type() == QEvent::Resize)
            place();
        // Returning false lets the form still handle its own resize.
        return false;
    }

private:
    // A control the rules do not name, beyond the far edge of a stretching
    // one on its row or column, moves with that edge.
    void inferUnruled()
    {
        // Only a control with Stretch counts, and an inferred Follow never chains into further
        // Follows. QRect::bottom() is top + height - 1, so for a stretcher at top 10 with height
        // 100, a control at top 110 follows, provided the columns overlap.
        for (qsizetype index : std::as_const(m_unruled)) {
            Placed &placed = m_placed[index];
            const QRect &own = placed.design;
            for (const Placed &other : std::as_const(m_placed)) {
                const QRect &them = other.design;
                if (other.down == Growth::Stretch && own.top() > them.bottom()
                    && overlaps(own.left(), own.width(), them.left(), them.width()))
                    placed.down = Growth::Follow;
                if (other.across == Growth::Stretch && own.left() > them.right()
                    && overlaps(own.top(), own.height(), them.top(), them.height()))
                    placed.across = Growth::Follow;
            }
        }
    }

    void place()
    {
        // Clamped at zero, so below the design size controls keep their design geometry rather
        // than shrinking.
        const int extraWidth = std::max(0, m_form->width() - m_designSize.width());
        const int extraHeight = std::max(0, m_form->height() - m_designSize.height());
        for (const Placed &placed : std::as_const(m_placed)) {
            if (placed.control.isNull())
                continue;
            int left = placed.design.left();
            int width = placed.design.width();
            int top = placed.design.top();
            int height = placed.design.height();
            grow(placed.across, extraWidth, left, width);
            grow(placed.down, extraHeight, top, height);
            placed.control->setGeometry(left, top, width, height);
        }
    }

    QWidget *m_form;
    QSize m_designSize;
    QList<Placed> m_placed;
    QList<qsizetype> m_unruled;
};

} // namespace

void growWithForm(QWidget *form, const QList<GrowthRule> &rules)
{
    new FormGrowth(form, rules);
}

} // namespace songtao
