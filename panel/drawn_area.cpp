/*
 * Paints a Drawing fetched from the source callback. The screen paint and the bitmap copy both go
 * through render, which asks for the Drawing at the current client size, so they follow the same
 * path.
 */
#include "panel/drawn_area.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <utility>
#include <vector>

namespace {
// Unpacks 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
wxColour colourOf(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
}  // namespace

DrawnArea::DrawnArea(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& name, Source source)
    : wxWindow(parent, id, wxDefaultPosition, size, wxBORDER_SIMPLE, name), source_(std::move(source)) {
  SetMinSize(size);
  // Painted whole each time: no background of the toolkit's under it.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &DrawnArea::onPaint, this);
}

wxBitmap DrawnArea::snapshot() {
  const wxSize size = GetClientSize();
  // An area with no width or height yet still gets a bitmap of one pixel each way.
  wxBitmap picture(std::max(1, size.x), std::max(1, size.y), 24);
  wxMemoryDC dc(picture);
  render(dc);
  // The bitmap has to leave the DC before it is handed on.
  dc.SelectObject(wxNullBitmap);
  return picture;
}

void DrawnArea::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  render(dc);
}

void DrawnArea::render(wxDC& dc) {
  const wxSize size = GetClientSize();
  const Drawing drawing = source_ ? source_(size.x, size.y) : Drawing{};
  dc.SetBackground(wxBrush(colourOf(drawing.background)));
  dc.Clear();
  for (const Drawing::Stroke& stroke : drawing.strokes) {
    const wxColour colour = colourOf(stroke.colour);
    dc.SetPen(wxPen(colour, std::max(1, stroke.width)));
    if (stroke.dots) {
      dc.SetBrush(wxBrush(colour));
      for (const Drawing::Point& point : stroke.points) dc.DrawCircle(point.x, point.y, std::max(2, stroke.width + 1));
      continue;
    }
    std::vector<wxPoint> points;
    for (const Drawing::Point& point : stroke.points) points.emplace_back(point.x, point.y);
    // A line needs two points, so a stroke with fewer draws nothing; dotted strokes were finished
    // above.
    if (points.size() >= 2) dc.DrawLines(static_cast<int>(points.size()), points.data());
  }
}
