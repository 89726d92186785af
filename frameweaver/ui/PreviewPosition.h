#pragma once
// The position bar under the movie preview, bound to the preview's player. Every 200 ms the
// bar follows the frame the preview shows, but never while the user holds its thumb. The
// bar's input goes to a frame: the arrows one frame, the page keys two, a click on the track
// the frame under the pointer, a drag where the thumb is let go (showing the frames on the
// way); the preview then plays on from there unless it is stopped. A scene picked in the list
// is shown from its first frame in the same way.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class QScrollBar;
class QWidget;
class SwfPlayer;
class SwfPlayerWidget;

class PreviewPosition final : public QObject {
 public:
  // The bar is made a child of window.
  PreviewPosition(SwfPlayerWidget& player, QWidget& window);

  QScrollBar& Bar() { return *bar_; }
  bool Stopped() const { return stopped_; }

  // A rebuilt preview, played from frame 0; the bar spans its frames. sceneStartFrames: the
  // frame at which each of its scenes starts. A stopped preview stands at the first frame of
  // the selected scene (frame 0 for none), so that an edit is seen where it was made.
  void ShowMovie(std::unique_ptr<SwfPlayer> movie, std::vector<int32_t> sceneStartFrames, int selectedScene);
  // Play / stop; true when the preview is now stopped.
  bool TogglePlay();
  // A line of the scene list was selected: a scene is shown from its first frame (where its
  // transition begins); the end marker leaves the preview as it is.
  void ShowScene(int index);

 private:
  void FollowPlayer();
  void OnBarAction(int action);
  void GoTo(int32_t frame);

  SwfPlayerWidget& player_;
  QScrollBar* bar_;
  QTimer follow_;
  bool stopped_ = false;
  std::vector<int32_t> sceneStartFrames_;
};
