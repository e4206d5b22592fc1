#include "ui/stored_sash.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace {
constexpr int kLeastPane = 50;

// The splitter's client object: nothing else of it uses that slot.
struct HeldSash : wxClientData {
  explicit HeldSash(int at) : position(at) {}
  int position;
  bool dragged = false;
};

// What the tabs' labels need at least: the notebook's own request also
// holds its pages' current sizes, which would keep any width it once had.
int tabsWidth(wxNotebook& notebook) {
  GtkWidget* probe = gtk_notebook_new();
  g_object_ref_sink(probe);
  for (size_t page = 0; page < notebook.GetPageCount(); ++page) {
    GtkWidget* empty = gtk_label_new(nullptr);
    GtkWidget* label = gtk_label_new(notebook.GetPageText(page).utf8_str());
    gtk_widget_show(empty);
    gtk_widget_show(label);
    gtk_notebook_append_page(GTK_NOTEBOOK(probe), empty, label);
  }
  // Hidden, it would ask for nothing; unparented, it is never drawn.
  gtk_widget_show(probe);
  int least = 0;
  gtk_widget_get_preferred_width(probe, &least, nullptr);
  gtk_widget_destroy(probe);
  g_object_unref(probe);
  return least;
}
}  // namespace

void holdStoredSash(wxSplitterWindow& splitter, int position, wxSize frameSize) {
  splitter.SetSashPosition(position);
  auto* held = new HeldSash(position);
  splitter.SetClientObject(held);
  // After the splitter's own handling of the size, which clamps and moves
  // the sash by its gravity.
  splitter.Bind(wxEVT_SIZE, [&splitter, frameSize, held](wxSizeEvent& event) {
    event.Skip();
    if (held->dragged) return;
    splitter.CallAfter([&splitter, frameSize, held] {
      if (held->dragged || splitter.GetSashPosition() == held->position) return;
      const bool firstPaneKept = splitter.GetSashGravity() == 0.0;
      const wxSize client = splitter.GetClientSize();
      const int room = splitter.GetSplitMode() == wxSPLIT_VERTICAL ? client.x : client.y;
      const bool fits = held->position + splitter.GetSashSize() + splitter.GetMinimumPaneSize() <= room;
      if (wxGetTopLevelParent(&splitter)->GetSize() == frameSize || (firstPaneKept && fits))
        splitter.SetSashPosition(held->position);
    });
  });
  // Only a drag sends this; a clamp sends the "changed" event alone.
  splitter.Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [held](wxSplitterEvent& event) {
    event.Skip();
    held->dragged = true;
  });
}

bool sashDragged(wxSplitterWindow& splitter) {
  const auto* held = dynamic_cast<const HeldSash*>(splitter.GetClientObject());
  return !held || held->dragged;
}

void keepTabsWhole(wxSplitterWindow& splitter, wxNotebook& notebook) {
  auto apply = [&splitter, &notebook] {
    const int least = std::max(kLeastPane, tabsWidth(notebook));
    if (least != splitter.GetMinimumPaneSize()) splitter.SetMinimumPaneSize(least);
  };
  apply();
  // Before the splitter's own handling, which clamps the sash to it; the
  // tabs' labels change with the documents' names and marks.
  splitter.Bind(wxEVT_SIZE, [apply](wxSizeEvent& event) {
    apply();
    event.Skip();
  });
}
