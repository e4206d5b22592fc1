#include "windows/x11_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

unsigned long x11WindowOf(wxWindow& window) {
  GtkWidget* widget = static_cast<GtkWidget*>(window.GetHandle());
  if (!widget) return 0;
  gtk_widget_realize(widget);
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return 0;
  // A window of its own on the server, not a part of its parent's.
  const unsigned long id = gdk_x11_window_get_xid(gdkWindow);
  // The plug-in reaches it through a connection of its own: it must be on
  // the server before this returns.
  gdk_display_sync(gdk_window_get_display(gdkWindow));
  return id;
}
