#include "common/skin/TabOrder.h"

#include <QWidget>

#include <algorithm>
#include <vector>

void OrderTabsByLayout(QWidget& window) {
  struct Stop {
    QWidget* widget;
    QRect place;  // in the window
  };
  std::vector<Stop> stops;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->window() != &window || !(widget->focusPolicy() & Qt::TabFocus)) continue;
    if (!widget->isVisibleTo(&window) || widget->focusProxy() != nullptr) continue;
    stops.push_back({widget, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())});
  }
  std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.place.top() < b.place.top(); });
  // A line: the controls that start beside the first one of it, above its bottom edge.
  std::vector<QWidget*> order;
  for (size_t first = 0; first < stops.size();) {
    size_t end = first + 1;
    while (end < stops.size() && stops[end].place.top() <= stops[first].place.bottom()) ++end;
    std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(first), stops.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Stop& a, const Stop& b) { return a.place.left() < b.place.left(); });
    for (size_t i = first; i < end; ++i) order.push_back(stops[i].widget);
    first = end;
  }
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // The window opens with the focus on its first control, not wherever the chain began.
  if (!order.empty() && window.focusWidget() == nullptr) order.front()->setFocus(Qt::ActiveWindowFocusReason);
}
