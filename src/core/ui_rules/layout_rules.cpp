/*
 * Turns window and header widths into the frame's breakpoints and dialog sizes as plain integer
 * arithmetic. The dialog size helpers reuse the margin functions, so changing a margin also
 * changes the sizes they return.
 */
#include "core/ui_rules/layout_rules.h"

#include <algorithm>
#include <cmath>

namespace LayoutRules {

int contentPadding(int windowWidth)
{
    return windowWidth >= 700 ? 28 : 18;
}

bool isCompactHeader(int headerWidth)
{
    return headerWidth < 640;
}

bool isCompactDialog(int windowWidth)
{
    return windowWidth < 640;
}

int dialogHorizontalMargin(int windowWidth)
{
    return isCompactDialog(windowWidth) ? 16 : 32;
}

int dialogVerticalMargin(int /*windowWidth*/)
{
    return 24;
}

int dialogTitlePixelSize(int windowWidth)
{
    return isCompactDialog(windowWidth) ? 24 : 28;
}

int dialogWidth(int windowWidth, int maxWidth)
{
    const int room = windowWidth - 2 * dialogHorizontalMargin(windowWidth);
    return std::max(0, std::min(maxWidth, room));
}

int dialogMaxHeight(int windowHeight, double heightFactor)
{
    const double factor = std::clamp(heightFactor, 0.0, 1.0);
    const int byShare = static_cast<int>(std::floor(windowHeight * factor));
    const int byMargins = windowHeight - 2 * dialogVerticalMargin(0);
    // For example, height 800 with factor 0.9 gives 720 by share and 752 by margins, so 720. A
    // factor above 1 is clamped to 1, and a tiny window gives 0 rather than a negative height.
    return std::max(0, std::min(byShare, byMargins));
}

} // namespace LayoutRules
