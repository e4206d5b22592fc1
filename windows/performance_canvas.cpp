/*
 * Shows a backing store that the frame may draw into at any moment. The frame changes the image or
 * bitmap and calls showArea, and the next paint copies the invalidated parts to the screen. A
 * change of size replaces the backing by a blank one and then calls resized, so that the frame can
 * draw its content again. Input events go to the frame's own handler.
 */
#include "windows/performance_canvas.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

PerformanceCanvas::PerformanceCanvas(wxWindow* frame, const wxSize& size, const wxColour& background, Backing backing,
                                     long style)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | style, "canvas"),
      backing_(backing) {
  // Tells wxWidgets that the paint handler covers the background itself, which avoids flicker from
  // erasing first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(background);
  resetBacking(background);
  Bind(wxEVT_PAINT, &PerformanceCanvas::onPaint, this);
  for (auto type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) Bind(type, &PerformanceCanvas::forwardKey, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MOTION,
                    wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
    Bind(type, &PerformanceCanvas::onMouse, this);
  for (auto type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &PerformanceCanvas::forwardScroll, this);
  // The event is skipped so that default handling still runs. An unchanged size returns early,
  // because resetting would wipe what the frame has drawn.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (GetClientSize() == backingSize()) return;
    resetBacking(GetBackgroundColour());
    if (resized) resized();
  });
}

wxSize PerformanceCanvas::backingSize() const {
  return backing_ == Backing::image ? image_.GetSize() : bitmap_.GetSize();
}

// Only marks the area for repainting, without erasing it; several calls before a paint are merged.
void PerformanceCanvas::showArea(const wxRect& area) { RefreshRect(area, false); }

void PerformanceCanvas::resetBacking(const wxColour& background) {
  const wxSize size = GetClientSize();
  // A window can have a client size of zero, while an image or bitmap needs at least one pixel
  // each way.
  const int width = std::max(size.x, 1);
  const int height = std::max(size.y, 1);
  if (backing_ == Backing::image) {
    image_.Create(width, height, false);
    image_.SetRGB(wxRect(image_.GetSize()), background.Red(), background.Green(), background.Blue());
  } else {
    bitmap_.Create(width, height);
    wxMemoryDC dc(bitmap_);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
  }
  Refresh(false);
}

void PerformanceCanvas::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect whole(backingSize());
  for (wxRegionIterator area(GetUpdateRegion()); area; ++area) {
    // Clipped to the backing, since taking a sub-image or sub-bitmap outside it is an error.
    const wxRect shown = area.GetRect().Intersect(whole);
    if (shown.IsEmpty()) continue;
    if (backing_ == Backing::image)
      dc.DrawBitmap(wxBitmap(image_.GetSubImage(shown)), shown.GetPosition());
    else
      dc.DrawBitmap(bitmap_.GetSubBitmap(shown), shown.GetPosition());
  }
}

// Key, mouse and scroll events do not travel up to the parent by themselves as command events do,
// so they are handed over explicitly.
void PerformanceCanvas::forward(wxEvent& event) { GetParent()->GetEventHandler()->ProcessEvent(event); }

void PerformanceCanvas::forwardKey(wxKeyEvent& event) { forward(event); }

void PerformanceCanvas::forwardScroll(wxScrollWinEvent& event) { forward(event); }

void PerformanceCanvas::onMouse(wxMouseEvent& event) {
  // The focus comes first, so that keys typed after a click arrive at this canvas and from there
  // at the frame.
  if (event.LeftDown() || event.RightDown()) SetFocus();
  forward(event);
}
