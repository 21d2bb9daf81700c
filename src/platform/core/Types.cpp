/*
 * Builds and adjusts rectangles by plain edge arithmetic, without reordering or clamping the
 * edges.
 */
#include "platform/core/Types.h"

#include <algorithm>

TPoint Point(int X, int Y) {
  return TPoint{X, Y};
}

TRect Rect(int ALeft, int ATop, int ARight, int ABottom) {
  return TRect(ALeft, ATop, ARight, ABottom);
}

TRect Bounds(int ALeft, int ATop, int AWidth, int AHeight) {
  return TRect(ALeft, ATop, ALeft + AWidth, ATop + AHeight);
}

void InflateRect(TRect& R, int DX, int DY) {
  R.Left -= DX;
  R.Right += DX;
  R.Top -= DY;
  R.Bottom += DY;
}

// (0, 0, 4, 4) and (6, 0, 9, 4) give (6, 0, 4, 4): Right is below Left, hence empty.
TRect Intersecao(const TRect& A, const TRect& B) {
  return TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom));
}

void OffsetRect(TRect& R, int DX, int DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}
