#pragma once
// A settings page's drawn area: a plain window that paints what its page
// describes (a Drawing), asked afresh at each paint.

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>

#include "panel/page_description.h"

class DrawnArea : public wxWindow {
 public:
  using Source = std::function<Drawing(int width, int height)>;
  DrawnArea(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& name, Source source);

  // What a paint puts on screen, drawn into a picture of the area's size.
  wxBitmap snapshot();

 private:
  void render(wxDC& dc);
  void onPaint(wxPaintEvent& event);

  Source source_;
};
