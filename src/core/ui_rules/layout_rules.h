#pragma once

// Width breakpoints of the shared frame, as plain functions so that they can be tested without
// widgets. All sizes are logical pixels.
namespace LayoutRules {

// Inner padding of a section's scrolling column: 28 from a window 700 wide, else 18.
int contentPadding(int windowWidth);

// A page header is compact below 640 of its own width.
bool isCompactHeader(int headerWidth);

// Dialogs switch to their narrow form in windows below 640 wide.
bool isCompactDialog(int windowWidth);
// Space between the window's side edges and a dialog: 32, or 16 in a narrow window.
int dialogHorizontalMargin(int windowWidth);
// Space between the window's top and bottom edges and a dialog.
int dialogVerticalMargin(int windowWidth);
// Dialog title size: 28, or 24 in a narrow window.
int dialogTitlePixelSize(int windowWidth);

// Width of a dialog that may be at most maxWidth wide in a window windowWidth wide.
int dialogWidth(int windowWidth, int maxWidth);
// Greatest height of a dialog allowed heightFactor (0..1] of a window windowHeight high.
int dialogMaxHeight(int windowHeight, double heightFactor);

} // namespace LayoutRules
