/*
 * Does the arithmetic of matrices and colour transforms and reads their records from the movie's
 * bits. In both kinds of Then the object it is called on applies first and outer second. The
 * rectangle, matrix and colour transform records start and end on byte boundaries and carry their
 * own field widths, hence the Align calls around them.
 */
#include "frameweaver/swfplayer/SwfGeometry.h"

#include <cmath>

SwfAffine SwfAffine::Then(const SwfAffine& outer) const {
  SwfAffine m;
  m.a = outer.a * a + outer.c * b;
  m.b = outer.b * a + outer.d * b;
  m.c = outer.a * c + outer.c * d;
  m.d = outer.b * c + outer.d * d;
  // The inner shift goes through the outer matrix too: a shift of 5 under a scale of 2 and a shift
  // of 10 gives 2 * 5 + 10 = 20.
  m.tx = outer.a * tx + outer.c * ty + outer.tx;
  m.ty = outer.b * tx + outer.d * ty + outer.ty;
  return m;
}

bool SwfAffine::Invert(SwfAffine& inverse) const {
  double det = a * d - b * c;
  // On failure inverse is left untouched. It must not be this same object, as a and tx are still
  // needed after inverse's fields are written.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  inverse.a = d / det;
  inverse.b = -b / det;
  inverse.c = -c / det;
  inverse.d = a / det;
  inverse.tx = -(inverse.a * tx + inverse.c * ty);
  inverse.ty = -(inverse.b * tx + inverse.d * ty);
  return true;
}

bool SwfColorTransform::IsIdentity() const {
  for (int i = 0; i < 4; ++i) {
    if (mult[i] != 256 || add[i] != 0) return false;
  }
  return true;
}

SwfColorTransform SwfColorTransform::Then(const SwfColorTransform& outer) const {
  SwfColorTransform t;
  for (int i = 0; i < 4; ++i) {
    t.mult[i] = mult[i] * outer.mult[i] / 256;
    // The inner term is scaled as well: add 40 under mult 128 and add 10 gives 20 + 10 = 30.
    // Nothing is clamped here.
    t.add[i] = add[i] * outer.mult[i] / 256 + outer.add[i];
  }
  return t;
}

SwfTwipsRect ReadRect(SwfBitReader& bits) {
  bits.Align();
  int n = static_cast<int>(bits.Bits(5));
  SwfTwipsRect rect;
  rect.xMin = bits.SignedBits(n);
  rect.xMax = bits.SignedBits(n);
  rect.yMin = bits.SignedBits(n);
  rect.yMax = bits.SignedBits(n);
  bits.Align();
  return rect;
}

SwfAffine ReadMatrix(SwfBitReader& bits) {
  bits.Align();
  SwfAffine m;
  if (bits.Bits(1) != 0) {  // HasScale
    int n = static_cast<int>(bits.Bits(5));
    // Scale and rotation are 16.16 fixed point, so 65536 is 1.0, while the translation is in whole
    // twips. Parts that are absent keep the identity's values.
    m.a = bits.SignedBits(n) / 65536.0;
    m.d = bits.SignedBits(n) / 65536.0;
  }
  if (bits.Bits(1) != 0) {  // HasRotate
    int n = static_cast<int>(bits.Bits(5));
    m.b = bits.SignedBits(n) / 65536.0;
    m.c = bits.SignedBits(n) / 65536.0;
  }
  int n = static_cast<int>(bits.Bits(5));  // NTranslateBits
  m.tx = bits.SignedBits(n);
  m.ty = bits.SignedBits(n);
  bits.Align();
  return m;
}

SwfColorTransform ReadColorTransform(SwfBitReader& bits, bool withAlpha) {
  bits.Align();
  SwfColorTransform t;
  // The add flag comes before the mult flag, yet the mult terms are stored before the add terms.
  bool hasAdd = bits.Bits(1) != 0;
  bool hasMult = bits.Bits(1) != 0;
  int n = static_cast<int>(bits.Bits(4));
  int channels = withAlpha ? 4 : 3;
  if (hasMult) {
    for (int i = 0; i < channels; ++i) t.mult[i] = bits.SignedBits(n);
  }
  if (hasAdd) {
    for (int i = 0; i < channels; ++i) t.add[i] = bits.SignedBits(n);
  }
  bits.Align();
  return t;
}

SwfColor ReadRgb(SwfBitReader& bits) {
  SwfColor c;
  c.r = bits.U8();
  c.g = bits.U8();
  c.b = bits.U8();
  return c;
}

SwfColor ReadRgba(SwfBitReader& bits) {
  SwfColor c = ReadRgb(bits);
  c.a = bits.U8();
  return c;
}
