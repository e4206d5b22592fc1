#include "ui/first_show.h"

#include <gtk/gtk.h>

void sizeForFirstShow(wxTopLevelWindow& window) {
  GtkWidget* widget = window.GetHandle();
  if (!widget || gtk_widget_get_realized(widget)) return;
  // What GTK asks the window manager for when it shows the window: the
  // window is then made at that size, and nothing inside it waits for a
  // configure notify at the stand-in size.
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  GtkAllocation allocation{0, 0, width, height};
  gtk_widget_set_allocation(widget, &allocation);
}
