#include "windows/performance_canvas.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/region.h>

PerformanceCanvas::PerformanceCanvas(wxWindow* frame, const wxSize& size, const wxColour& background)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, "canvas") {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(background);
  resetImage(background);
  Bind(wxEVT_PAINT, &PerformanceCanvas::onPaint, this);
  for (auto type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) Bind(type, &PerformanceCanvas::forwardKey, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
    Bind(type, &PerformanceCanvas::onMouse, this);
  Bind(wxEVT_SIZE, [this, background](wxSizeEvent& event) {
    event.Skip();
    if (GetClientSize() == image_.GetSize()) return;
    resetImage(background);
    if (resized) resized();
  });
}

void PerformanceCanvas::showArea(const wxRect& area) { RefreshRect(area, false); }

void PerformanceCanvas::resetImage(const wxColour& background) {
  const wxSize size = GetClientSize();
  image_.Create(std::max(size.x, 1), std::max(size.y, 1), false);
  image_.SetRGB(wxRect(image_.GetSize()), background.Red(), background.Green(), background.Blue());
  Refresh(false);
}

void PerformanceCanvas::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect whole(image_.GetSize());
  for (wxRegionIterator area(GetUpdateRegion()); area; ++area) {
    const wxRect shown = area.GetRect().Intersect(whole);
    if (shown.IsEmpty()) continue;
    dc.DrawBitmap(wxBitmap(image_.GetSubImage(shown)), shown.GetPosition());
  }
}

void PerformanceCanvas::forward(wxEvent& event) { GetParent()->GetEventHandler()->ProcessEvent(event); }

void PerformanceCanvas::forwardKey(wxKeyEvent& event) { forward(event); }

void PerformanceCanvas::onMouse(wxMouseEvent& event) {
  if (event.LeftDown() || event.RightDown()) SetFocus();
  forward(event);
}
