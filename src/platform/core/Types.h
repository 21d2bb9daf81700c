// Points and rectangles in the platform's convention: a rectangle is given by its four edges, and
// the right and bottom edges are excluded (the rectangle (0, 0, 3, 2) covers 3 x 2 pixels).
#pragma once

#include <concepts>

struct TPoint {
  int X = 0;
  int Y = 0;

  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A width and a height.
struct TSize {
  int cx = 0;
  int cy = 0;

  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int ALeft, int ATop, int ARight, int ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  // Bridge for the drawing code that still speaks Qt, without Qt's headers: from a rectangle
  // in Qt's convention (QRect: right() and bottom() are the last pixel inside), and back. It
  // goes once drawing has moved to the backend.
  template <class Q>
  requires requires(const Q& r) {
    { r.left() } -> std::convertible_to<int>;
    { r.top() } -> std::convertible_to<int>;
    { r.width() } -> std::convertible_to<int>;
    { r.height() } -> std::convertible_to<int>;
  }
  TRect(const Q& r) : TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()) {}

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  // True when the rectangle covers no pixel (also when it is inverted).
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  template <class Q>
  requires std::constructible_from<Q, int, int, int, int> && requires(const Q& r) {
    { r.width() } -> std::convertible_to<int>;
  }
  explicit operator Q() const { return Q(Left, Top, Width(), Height()); }

  friend bool operator==(const TRect&, const TRect&) = default;
};

TPoint Point(int X, int Y);
TRect Rect(int ALeft, int ATop, int ARight, int ABottom);
// The rectangle of that size with its top-left corner at (ALeft, ATop).
TRect Bounds(int ALeft, int ATop, int AWidth, int AHeight);
// Moves the left and right edges DX outwards and the top and bottom edges DY outwards; negative
// values move them inwards.
void InflateRect(TRect& R, int DX, int DY);
void OffsetRect(TRect& R, int DX, int DY);
// The overlap of A and B, empty (IsEmpty) when they do not overlap.
TRect Intersecao(const TRect& A, const TRect& B);
