/*
 * Turns samples and marks into pixels, and mouse positions back into frames. SetSound decodes the
 * samples, and Draw paints background, marks and wave in that order, so the wave lies on top. Draw
 * writes only to the off-screen surface; reaching the screen takes Show or ShowAll. Changing the
 * background or the marks paints nothing by itself, so a Redraw has to follow. The mouse handlers
 * set up in AddView convert x with FrameAt and pass the frame to the view's callbacks.
 */
#include "tonesmith/ui/WavePicture.h"

#include <QColor>

#include <algorithm>
#include <limits>

#include "common/ClassMessage.h"

namespace {

QRgb ToRgb(uint32_t colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The 64-bit product keeps long sounds from overflowing. Frame 12000 of 48000 in a view 200 pixels
// wide lands in column 50; frames must not be 0.
int64_t Column(uint64_t frame, int width, uint32_t frames) {
  return static_cast<int64_t>(frame * static_cast<uint64_t>(width) / frames);
}

}  // namespace

CWavePicture& CWavePicture::Instance() {
  static CWavePicture table;
  return table;
}

void CWavePicture::ErrorMsg(int code) { ShowClassMessage("CWavePicture::ErrorMsg", {}, code); }

CWavePicture::View* CWavePicture::Find(int32_t index) {
  return index >= 0 && index < count_ ? views_[static_cast<size_t>(index)].get() : nullptr;
}

const CWavePicture::View* CWavePicture::Find(int32_t index) const {
  return index >= 0 && index < count_ ? views_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t CWavePicture::AddView(CSkinStatic& host, const SkinRect& rect, WaveFrameCallback pressed,
                              WaveFrameCallback released) {
  if (count_ >= MAX_VIEWS) return -1;
  const int32_t index = count_++;
  auto view = std::make_unique<View>();
  view->pressed = std::move(pressed);
  view->released = std::move(released);
  SkinMouseCallbacks mouse;
  if (view->pressed) {
    // The view is looked up by index at each press, not captured, so a press that comes after its
    // removal finds nothing.
    mouse.pressed = [this, index](int x, int, int32_t) {
      if (View* v = Find(index); v && v->hasSound) v->pressed(FrameAt(*v, x));
    };
  }
  if (view->released) {
    mouse.released = [this, index](int x, int, int32_t) {
      View* v = Find(index);
      if (!v || !v->hasSound) return;
      // At the right edge FrameAt gives view->frames itself. A view with a sound has at least one
      // frame, so the subtraction cannot wrap.
      const uint32_t frame = std::min(FrameAt(*v, x), v->frames - 1);
      RedrawAll();
      v->released(frame);
    };
  }
  view->picture.Create(host, rect, std::move(mouse));
  host.SetUserValue(index);
  views_[static_cast<size_t>(index)] = std::move(view);
  Redraw(index);
  return index;
}

void CWavePicture::RemoveView(int32_t index) {
  // An index is a position in views_ and is also held by the mouse handlers and the host, so
  // closing a gap in the middle would misdirect them.
  if (index != count_ - 1 || index < 0) {
    ErrorMsg(1);
    return;
  }
  views_[static_cast<size_t>(index)].reset();
  --count_;
}

void CWavePicture::SetBackground(int32_t index, uint32_t colour) {
  if (View* view = Find(index)) view->background = colour;
}

// Marks stay and are drawn against the new length. Formats other than 16-bit mono keep their frame
// count but no samples, so marks and mouse still work while Draw reports message 2.
void CWavePicture::SetSound(int32_t index, std::span<const uint8_t> samples, uint32_t frames,
                            uint16_t channels, uint16_t bits) {
  View* view = Find(index);
  if (!view) return;
  view->samples.clear();
  view->frames = frames;
  view->channels = channels;
  view->bits = bits;
  view->hasSound = frames > 0;
  if (channels == 1 && bits == 16) {
    // The frame count is cut to what the bytes can fill, which keeps the loop in bounds: 1500
    // bytes given as 1000 frames become 750.
    frames = std::min<uint32_t>(frames, static_cast<uint32_t>(samples.size() / 2));
    view->frames = frames;
    view->hasSound = frames > 0;
    view->samples.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
      view->samples[i] = static_cast<int16_t>(samples[2 * i] | (samples[2 * i + 1] << 8));
    }
  }
  Draw(*view);
}

void CWavePicture::ClearSound(int32_t index) {
  View* view = Find(index);
  if (!view) return;
  view->samples.clear();
  view->frames = 0;
  view->hasSound = false;
  Draw(*view);
}

void CWavePicture::AddMark(int32_t index, uint32_t startFrame, uint32_t endFrame,
                           uint32_t colour) {
  View* view = Find(index);
  if (view && view->marks.size() < MAX_MARKS) view->marks.push_back({startFrame, endFrame, colour});
}

void CWavePicture::RemoveMark(int32_t index, uint32_t colour) {
  View* view = Find(index);
  if (!view) return;
  auto mark = std::find_if(view->marks.begin(), view->marks.end(),
                           [colour](const Mark& m) { return m.colour == colour; });
  if (mark != view->marks.end()) view->marks.erase(mark);
}

uint32_t CWavePicture::Snap(int32_t index, uint32_t frame) const {
  const View* view = Find(index);
  if (!view || view->channels != 1 || view->bits != 16 || frame >= view->samples.size()) {
    return frame;
  }
  const std::vector<int16_t>& s = view->samples;
  for (size_t i = frame; i < s.size(); ++i) {
    if (s[i] == 0) return static_cast<uint32_t>(i);
    // The product is negative only when neighbours have opposite signs. From frame 0, samples 5,
    // 3, 0 give 2, while 5, -2, 0 give 0. Testing i > frame first keeps s[i - 1] from reading
    // before the start.
    if (i > frame && int32_t{s[i]} * s[i - 1] < 0) return frame;
  }
  return frame;
}

uint32_t CWavePicture::FrameAt(const View& view, int x) const {
  const int width = view.picture.Width();
  if (width <= 0) return 0;
  // A drag that ends past the right edge counts as at it: the released frame is then limited
  // to the last one.
  x = std::clamp(x, 0, width);
  return static_cast<uint32_t>(static_cast<uint64_t>(x) * view.frames / static_cast<uint64_t>(width));
}

void CWavePicture::Redraw(int32_t index) {
  if (View* view = Find(index)) Draw(*view);
}

void CWavePicture::RedrawAll() {
  for (int32_t i = 0; i < count_; ++i) Redraw(i);
}

void CWavePicture::Show(int32_t index) const {
  if (const View* view = Find(index)) view->picture.Show();
}

void CWavePicture::ShowAll() const {
  for (int32_t i = 0; i < count_; ++i) Show(i);
}

const QImage* CWavePicture::Surface(int32_t index) const {
  const View* view = Find(index);
  return view ? &view->picture.Surface() : nullptr;
}

void CWavePicture::Draw(View& view) {
  QImage& surface = view.picture.Surface();
  if (surface.isNull()) return;
  surface.fill(ToRgb(view.background));
  if (!view.hasSound) return;
  const int width = surface.width();
  const int height = surface.height();
  for (const Mark& mark : view.marks) {
    const int64_t left = std::clamp<int64_t>(Column(mark.start, width, view.frames), 0, width);
    const int64_t right = std::clamp<int64_t>(Column(mark.end, width, view.frames), 0, width);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
      // The right column is excluded, and the max leaves a reversed mark empty instead of handing
      // fill a backward range.
      std::fill(line + left, line + std::max(left, right), ToRgb(mark.colour));
    }
  }
  if (view.channels != 1 || view.bits != 16) {
    ErrorMsg(2);
    return;
  }
  // One pass over the samples: the smallest and largest y of every column, then one
  // vertical line per column that holds samples.
  std::vector<int> top(static_cast<size_t>(width), std::numeric_limits<int>::max());
  // These starting values make the last loop skip columns without samples, as when 100 frames
  // across 200 pixels reach only every second column.
  std::vector<int> bottom(static_cast<size_t>(width), -1);
  const double step = static_cast<double>(width) / view.frames;
  for (uint32_t i = 0; i < view.frames; ++i) {
    const int x = std::min(static_cast<int>(step * i), width - 1);
    // Maps -32768 to row 0 and 32767 to the last row, so positive values go downward; at height
    // 100, a sample of 0 sits at row 50.
    const int y = static_cast<int>((int64_t{view.samples[i]} + 32768) * height / 65536);
    top[static_cast<size_t>(x)] = std::min(top[static_cast<size_t>(x)], y);
    bottom[static_cast<size_t>(x)] = std::max(bottom[static_cast<size_t>(x)], y);
  }
  const QRgb wave = ToRgb(WAVE_COLOUR);
  for (int x = 0; x < width; ++x) {
    for (int y = top[static_cast<size_t>(x)]; y <= bottom[static_cast<size_t>(x)]; ++y) {
      surface.setPixel(x, y, wave);
    }
  }
}
