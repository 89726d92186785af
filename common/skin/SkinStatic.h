#pragma once
// The mouse-aware control that every skin surface is shown on: a widget placed at a
// rectangle of its dialog, reporting presses, releases, moves, double clicks, right presses
// and one dropped file to callbacks of its owner, each with the control's user value.
// Painting only copies the surface that is attached to it.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

using SkinMouseCallback = std::function<void(int x, int y, int32_t user)>;
using SkinDropCallback = std::function<void(const std::string& path, int32_t user)>;

struct SkinMouseCallbacks {
  SkinMouseCallback pressed;
  SkinMouseCallback released;
  SkinMouseCallback moved;
  SkinMouseCallback doubleClicked;
};

class CSkinStatic : public QWidget {
 public:
  explicit CSkinStatic(QWidget* parent = nullptr);

  void SetMouseCallbacks(SkinMouseCallbacks callbacks);
  void SetUserValue(int32_t value) { user_ = value; }
  int32_t UserValue() const { return user_; }
  void SetRightPressedCallback(SkinMouseCallback callback) { rightPressed_ = std::move(callback); }
  // Dropped files are taken only while this callback is set, and only one at a time.
  void SetFileDroppedCallback(SkinDropCallback callback);

  // True from a left press on the control until its release or until the mouse leaves.
  bool Held() const { return held_; }

  // The picture painting copies; none leaves the control unpainted.
  void SetSurface(const QImage* surface) { surface_ = surface; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A modal window opened by a press takes the mouse away like leaving the control does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The mouse left the control while the left button was held: the press ends unreleased,
  // where the mouse was then (outside the control), so that a drag past an edge ends at it.
  void LeaveWhileHeld(QPoint point);

  int32_t user_ = -1;
  bool held_ = false;
  bool watchingLeave_ = false;  // a press with a pressed callback asks for the leave notice
  QPointer<QWidget> watchedWindow_;
  SkinMouseCallbacks mouse_;
  SkinMouseCallback rightPressed_;
  SkinDropCallback fileDropped_;
  const QImage* surface_ = nullptr;
};
