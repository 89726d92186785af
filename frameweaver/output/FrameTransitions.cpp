/*
 * Renders each transition as a series of canvas states, calling writeFrame once per step so that
 * the caller can compose that state. RenderTransition picks the routine by effect code. Steps are
 * drawn in STEP_LAYER, above the new picture's layer, and emptied again after each frame. Every
 * routine leaves the finished picture in NEW_PICTURE_LAYER, and the closing move puts it in
 * PICTURE_LAYER, replacing what was there.
 */
#include "frameweaver/output/FrameTransitions.h"

#include <optional>

#include "frameweaver/swf/SlideSteps.h"

namespace {

SlideSteps SlideOf(const FrameCanvas& canvas, const TransitionPicture& p, int d, int E) {
  return SlideSteps(canvas.Width(), canvas.Height(), {p.x, p.y}, d, E);
}

// Takes the old picture out of its layer, or nothing when there is none.
std::optional<RasterImage> TakeOldPicture(FrameCanvas& canvas) {
  if (!canvas.HasLayer(PICTURE_LAYER)) return std::nullopt;
  RasterImage old = std::move(canvas.Layer(PICTURE_LAYER));
  // The layer is reset explicitly, as a moved-from image need not count as empty.
  canvas.EmptyLayer(PICTURE_LAYER);
  return old;
}

void PlaceNewPicture(FrameCanvas& canvas, const TransitionPicture& p) {
  canvas.Layer(NEW_PICTURE_LAYER) = PictureLayerAfterTransition(canvas.Width(), canvas.Height(), p);
}

// The step frames go to a layer above the new picture; the last step of a slide is the new
// picture's own layer.
void Cover(FrameCanvas& canvas, int d, int E, const TransitionPicture& p, const WriteFrameFn& writeFrame) {
  // The old picture stays in its lower layer and shows through the transparent parts of each step.
  SlideSteps slide = SlideOf(canvas, p, d, E);
  for (int j = 1; j <= E; ++j) {
    SlidePosition at = slide.After(j);
    int layer = j == E ? NEW_PICTURE_LAYER : STEP_LAYER;
    canvas.NewLayer(layer).DrawOver(p.image, at.x, at.y);
    writeFrame();
    // A step left here would lie above the new picture's layer and cover it in the last frame. The
    // last step itself is kept for the closing move.
    if (j != E) canvas.EmptyLayer(layer);
  }
  canvas.EmptyLayer(PICTURE_LAYER);  // the old picture stayed underneath until now
}

void Push(FrameCanvas& canvas, int d, int E, const TransitionPicture& p, const WriteFrameFn& writeFrame) {
  // Taken out of its layer because the old picture has to move too; left there, it would also show
  // standing still.
  std::optional<RasterImage> old = TakeOldPicture(canvas);
  SlideSteps slide = SlideOf(canvas, p, d, E);
  for (int j = 1; j <= E; ++j) {
    SlidePosition at = slide.After(j);
    int layer = j == E ? NEW_PICTURE_LAYER : STEP_LAYER;
    RasterImage& image = canvas.NewLayer(layer);
    image.DrawOver(p.image, at.x, at.y);
    if (old && j != E) {  // as in the movie, the last frame shows the new picture alone
      SlidePosition oldAt = slide.Beside(at, {0, 0}, canvas.Width(), canvas.Height());  // the old stage
      image.DrawOver(*old, oldAt.x, oldAt.y);
    }
    writeFrame();
    if (j != E) canvas.EmptyLayer(layer);
  }
}

// Cuts the old picture into four at the middle of the new picture's rectangle and moves the pieces
// apart, uncovering the new picture placed below. Variant 9 moves them along both axes, 10
// sideways only, 11 up and down only.
void Split(FrameCanvas& canvas, int variant, int E, const TransitionPicture& p, const WriteFrameFn& writeFrame) {
  std::optional<RasterImage> old = TakeOldPicture(canvas);
  PlaceNewPicture(canvas, p);
  // Nothing to split means no frames, which TransitionFrameCount must report likewise. The new
  // picture is already placed for the closing move.
  if (!old) return;
  // For a width of 640 and 10 steps this is 320 / 10 = 32 pixels a step.
  int32_t sx = (variant == 9 || variant == 10 ? p.w / 2 : 0) / E;
  int32_t sy = (variant == 9 || variant == 11 ? p.h / 2 : 0) / E;
  int32_t left = 0, right = 0, up = 0, down = 0;
  int32_t midX = p.x + p.w / 2, midY = p.y + p.h / 2;
  for (int s = 1; s <= E; ++s) {
    RasterImage& image = canvas.NewLayer(STEP_LAYER);
    image.DrawPart(*old, left, up, {p.x, p.y, midX, midY});
    image.DrawPart(*old, right, up, {midX, p.y, p.x + p.w, midY});
    image.DrawPart(*old, left, down, {p.x, midY, midX, p.y + p.h});
    image.DrawPart(*old, right, down, {midX, midY, p.x + p.w, p.y + p.h});
    writeFrame();
    canvas.EmptyLayer(STEP_LAYER);
    // The offsets grow after the frame is written, so the first step shows the pieces in place and
    // the tenth has them 9 * 32 = 288 pixels out.
    left -= sx;
    right += sx;
    up -= sy;
    down += sy;
  }
}

void Fade(FrameCanvas& canvas, int E, const TransitionPicture& p, const WriteFrameFn& writeFrame) {
  // A first scene fades in from the background.
  RasterImage old = TakeOldPicture(canvas).value_or(canvas.BackgroundImage());
  // Rounded down, so 10 steps give 25 and the old picture's blend value runs from 230 to 5. It
  // does not reach 0; the new picture alone is set after the loop.
  int32_t step = 255 / E;
  for (int k = 1; k <= E; ++k) {
    RasterImage& image = canvas.Layer(STEP_LAYER);
    image = canvas.BackgroundImage();
    image.DrawOver(p.image, p.x, p.y);
    image.BlendOver(old, 0, 0, 255 - k * step);
    writeFrame();
    canvas.EmptyLayer(STEP_LAYER);
  }
  PlaceNewPicture(canvas, p);
}

void Spread(FrameCanvas& canvas, int corner, int E, const TransitionPicture& p, const WriteFrameFn& writeFrame) {
  // Without an old picture, the new one spreads over the plain background.
  RasterImage old = TakeOldPicture(canvas).value_or(canvas.BackgroundImage());
  // Dividing by one more than the step count keeps the last step short of the whole picture: 640
  // pixels over 15 steps grow by 40 each and end at 600.
  int32_t gx = p.w / (E + 1);
  int32_t gy = p.h / (E + 1);
  for (int i = 1; i <= E; ++i) {
    int32_t cx = i * gx, cy = i * gy;
    PixelRect revealed;
    // The rectangle is in the new picture's own coordinates. It grows from the top left, top
    // right, bottom left or bottom right corner for 0 to 3, otherwise from the centre.
    switch (corner) {
      case 0: revealed = {0, 0, cx, cy}; break;
      case 1: revealed = {p.w - cx, 0, p.w, cy}; break;
      case 2: revealed = {0, p.h - cy, cx, p.h}; break;
      case 3: revealed = {p.w - cx, p.h - cy, p.w, p.h}; break;
      default:
        // Half the growth goes to each side: with a width of 640 and a growth of 40, step 15
        // reveals 20 to 620.
        revealed = {p.w / 2 - i * (gx / 2), p.h / 2 - i * (gy / 2), p.w / 2 + i * (gx / 2), p.h / 2 + i * (gy / 2)};
        break;
    }
    RasterImage& image = canvas.Layer(STEP_LAYER);
    image = canvas.BackgroundImage();
    image.DrawOver(old, 0, 0);
    image.DrawPart(p.image, p.x, p.y, revealed);
    writeFrame();
    canvas.EmptyLayer(STEP_LAYER);
  }
  PlaceNewPicture(canvas, p);
}

}  // namespace

RasterImage PictureLayerAfterTransition(int32_t stageWidth, int32_t stageHeight, const TransitionPicture& picture) {
  RasterImage layer;
  layer.Create(stageWidth, stageHeight, TRANSPARENT_PIXEL);
  layer.DrawOver(picture.image, picture.x, picture.y);
  return layer;
}

// Must agree with the number of writeFrame calls the routines make.
int TransitionFrameCount(int32_t effect, int frames, bool oldPicture) {
  return effect >= 9 && effect <= 11 && !oldPicture ? 0 : frames;
}

// The frame count must be at least 1, because the routines divide by it or rely on a last step to
// place the picture.
void RenderTransition(FrameCanvas& canvas, int32_t effect, int frames, const TransitionPicture& picture,
                      const WriteFrameFn& writeFrame) {
  if (effect >= 1 && effect <= 4) {
    Cover(canvas, effect, frames, picture, writeFrame);
  } else if (effect >= 5 && effect <= 8) {
    // Codes 5 to 8 use the same four slide directions as 1 to 4.
    Push(canvas, effect - 4, frames, picture, writeFrame);
  } else if (effect >= 9 && effect <= 11) {
    Split(canvas, effect, frames, picture, writeFrame);
  } else if (effect == 12) {
    Fade(canvas, frames, picture, writeFrame);
  } else {
    Spread(canvas, effect - 13, frames, picture, writeFrame);
  }
  canvas.MoveLayer(NEW_PICTURE_LAYER, PICTURE_LAYER);
}
