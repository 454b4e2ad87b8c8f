/*
 * Places its items in rows from left to right and starts a new row when the next item would not
 * fit the width. doLayout() does the work in two modes: heightForWidth() calls it only to measure,
 * and setGeometry() calls it to set each item's rectangle. sizeHint() reports every item on a
 * single row, while minimumSize() is just the largest item, so the layout can shrink down to one
 * item per row.
 */
#include "core/ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
{
    // There are no margins by default; doLayout() and the size methods add any margins that are
    // set later.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which QLayout expects when it walks the items
    // by index.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Asks for no space beyond its hint in either direction.
    return {};
}

int FlowLayout::heightForWidth(int width) const
{
    // The height of 0 does not matter, since only the width is read, and testOnly skips placing
    // the items.
    return doLayout(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    // One row holding every item.
    int width = 0;
    int height = 0;
    int visible = 0;
    // Example: visible items 50, 60 and 70 wide with spacing 10 give 200; hidden items add neither
    // width nor spacing.
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++visible;
    }
    if (visible > 1)
        width += (visible - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Takes the widest and tallest single items, so any one item always fits on a row of its own.
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());

    // Break the items into lines first so that each line can be aligned as a whole.
    struct Line
    {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Line> lines;
    Line line;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Items wider than the area are narrowed to its width, so no item spills past the right
        // edge.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        const int extra = line.items.isEmpty() ? hint.width() : m_hSpacing + hint.width();
        // A line takes its first item whatever its width, so no line is ever empty. Example: with
        // area width 200, spacing 10 and items 80 wide, the line reaches 80, then 170, and a third
        // item would make 260, so it starts a new line.
        if (!line.items.isEmpty() && line.width + extra > area.width()) {
            lines.append(line);
            line = Line();
        }
        line.width += line.items.isEmpty() ? hint.width() : m_hSpacing + hint.width();
        line.height = std::max(line.height, hint.height());
        line.items.append(item);
    }
    if (!line.items.isEmpty())
        lines.append(line);

    int y = area.y();
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        if (!testOnly) {
            int x = area.x();
            if (m_alignment & Qt::AlignRight)
                x = area.right() + 1 - l.width;
            else if (m_alignment & Qt::AlignHCenter)
                x = area.x() + (area.width() - l.width) / 2;
            for (QLayoutItem *item : l.items) {
                const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
                // Items shorter than their line are centred vertically within it.
                item->setGeometry(QRect(QPoint(x, y + (l.height - hint.height()) / 2), hint));
                x += hint.width() + m_hSpacing;
            }
        }
        y += l.height;
        // Vertical spacing goes only between lines, never after the last one.
        if (i + 1 < lines.size())
            y += m_vSpacing;
    }
    // y started below the top margin, so the result counts both margins; an empty layout returns
    // just the two margins.
    return y - rect.y() + m.bottom();
}
