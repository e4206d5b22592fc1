#pragma once
// The drawing area of a performance window. It takes the keyboard focus,
// which a frame cannot take on GTK, hands the keys and the mouse on to its
// frame, and shows an image that the frame draws into at any time: drawing
// happens only in its paint handler.

#include <wx/image.h>
#include <wx/window.h>

#include <functional>

class PerformanceCanvas : public wxWindow {
 public:
  PerformanceCanvas(wxWindow* frame, const wxSize& size, const wxColour& background);

  wxImage& image() { return image_; }
  // The image's `area` is shown again at the next paint.
  void showArea(const wxRect& area);
  // A new blank image of the canvas's size, shown whole.
  void resetImage(const wxColour& background);

  // After a change of size, with the image blank again.
  std::function<void()> resized;

 private:
  void onPaint(wxPaintEvent& event);
  void forward(wxEvent& event);
  void forwardKey(wxKeyEvent& event);
  void onMouse(wxMouseEvent& event);

  wxImage image_;
};
