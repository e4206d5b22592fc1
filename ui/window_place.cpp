#include "ui/window_place.h"

#include <gtk/gtk.h>

namespace {
constexpr const char* kFollowed = "sorvalinte-left-place";

struct Followed {
  wxRect place;
  bool known = false;
};

// A maximised frame is not the place the window comes back to when it no
// longer is.
bool onScreenAsItIs(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !gdk_window_is_viewable(window)) return false;
  const GdkWindowState elsewhere = GdkWindowState(GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED |
                                                  GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  return !(gdk_window_get_state(window) & elsewhere);
}

// The frame as the screen has it now: the window's own rectangle where no
// window manager frames it.
wxRect frameNow(GtkWidget* widget) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  return wxRect(frame.x, frame.y, frame.width, frame.height);
}

gboolean onConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  if (onScreenAsItIs(widget)) {
    auto* followed = static_cast<Followed*>(data);
    followed->place = frameNow(widget);
    followed->known = true;
  }
  return FALSE;
}
}  // namespace

void followPlace(wxTopLevelWindow& window) {
  GtkWidget* widget = window.GetHandle();
  auto* followed = new Followed;
  g_object_set_data_full(G_OBJECT(widget), kFollowed, followed,
                         [](gpointer data) { delete static_cast<Followed*>(data); });
  g_signal_connect(widget, "configure-event", G_CALLBACK(onConfigure), followed);
}

bool leftPlace(wxTopLevelWindow& window, wxRect& place) {
  GtkWidget* widget = window.GetHandle();
  if (onScreenAsItIs(widget)) {
    place = frameNow(widget);
    return true;
  }
  const auto* followed = static_cast<const Followed*>(g_object_get_data(G_OBJECT(widget), kFollowed));
  if (!followed || !followed->known) return false;
  place = followed->place;
  return true;
}
