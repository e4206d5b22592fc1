#include "ui/narrow_choice.h"

#include <gtk/gtk.h>

void keepChoiceNarrow(wxComboBox& choice, int widestChars) {
  const int widest = choice.GetCharWidth() * widestChars;
  if (choice.GetBestSize().x <= widest) return;
  // The toolkit asks for the whole of the longest entry unless its text may
  // be cut.
  GtkWidget* widget = choice.GetHandle();
  if (!GTK_IS_CELL_LAYOUT(widget)) return;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
  for (GList* cell = cells; cell; cell = cell->next)
    if (GTK_IS_CELL_RENDERER_TEXT(cell->data)) g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  g_list_free(cells);
  choice.InvalidateBestSize();
  choice.SetMinSize(wxSize(widest, -1));
}
