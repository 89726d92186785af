#pragma once
// The order in which Tab moves the focus through a window: as the controls lie, left to right
// along a line and lines from top to bottom, whatever order they were made in.

class QWidget;

// Orders every control of the window (not of the windows it opens) that Tab can reach; a
// window without a focused control gives the focus to the first.
void OrderTabsByLayout(QWidget& window);
