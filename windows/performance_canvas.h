#pragma once
// The drawing area of a performance window. It takes the keyboard focus,
// which a frame cannot take on GTK, hands the keys, the mouse and its
// scrollbar on to its frame, and shows what the frame drew into its
// backing at any time, an image or a bitmap: drawing happens only in its
// paint handler.

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include <functional>

class PerformanceCanvas : public wxWindow {
 public:
  // Pixel work draws into an image; pens, brushes and text into a bitmap.
  enum class Backing { image, bitmap };

  PerformanceCanvas(wxWindow* frame, const wxSize& size, const wxColour& background, Backing backing, long style);

  wxImage& image() { return image_; }
  wxBitmap& bitmap() { return bitmap_; }
  // The backing's `area` is shown again at the next paint.
  void showArea(const wxRect& area);
  // A new blank backing of the canvas's size, shown whole.
  void resetBacking(const wxColour& background);

  // After a change of size, with the backing blank again.
  std::function<void()> resized;

 private:
  void onPaint(wxPaintEvent& event);
  void forward(wxEvent& event);
  void forwardKey(wxKeyEvent& event);
  void forwardScroll(wxScrollWinEvent& event);
  void onMouse(wxMouseEvent& event);
  wxSize backingSize() const;

  Backing backing_;
  wxImage image_;
  wxBitmap bitmap_;
};
