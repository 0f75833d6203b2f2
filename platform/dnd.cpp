// Files dragged onto a view from other programs: their paths go to the
// window's page as "drag-drop" events (enter, drop, leave). Drags that start
// inside the program stay WebKit's.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/shell.h"
#include "core/uri_list.h"

namespace kelvara::platform {

namespace {

// Key for the view's state; finding it set also stops a second attach.
constexpr const char* kStateKey = "kelvara-drag-drop";

// One per view, following one drag at a time.
struct DragState {
  std::string label;
  GdkDragContext* context = nullptr;  // the drag being followed (not owned)
  bool asked = false;                 // the data has been requested
  bool have_data = false;
  bool entered = false;   // "enter" was sent
  bool dropping = false;  // dropped before the data came
  // Saved from the drop so gtk_drag_finish can use it when the data arrives later.
  guint32 drop_time = 0;
  // Id of the idle source for a pending leave; 0 when none is pending.
  guint leave_source = 0;
  int x = 0, y = 0;
  std::vector<std::string> paths;
};

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

bool offers_uri_list(GdkDragContext* context) {
  for (GList* it = gdk_drag_context_list_targets(context); it != nullptr; it = it->next) {
    if (GDK_POINTER_TO_ATOM(it->data) == uri_list_atom()) return true;
  }
  return false;
}

// A drag from another program that carries a list of URIs.
bool ours(GdkDragContext* context) {
  // A null source widget means the drag did not start inside this process.
  return gtk_drag_get_source_widget(context) == nullptr && offers_uri_list(context);
}

void send(DragState& s, const char* kind, bool with_paths) {
  // Without paths, as for "leave", the event carries an empty list and no position.
  Json payload{{"kind", kind}, {"paths", Json::array()}};
  if (with_paths) {
    for (const std::string& path : s.paths) payload["paths"].push_back(path);
    payload["position"] = Json{{"x", s.x}, {"y", s.y}};
  }
  // The delivery result is ignored.
  Shell::get().emit_to(s.label, "drag-drop", payload, [](const Delivery&) {});
}

void cancel_leave(DragState& s) {
  if (s.leave_source != 0) {
    g_source_remove(s.leave_source);
    s.leave_source = 0;
  }
}

void reset(DragState& s) {
  cancel_leave(s);
  s.context = nullptr;
  s.asked = s.have_data = s.entered = s.dropping = false;
  s.drop_time = 0;
  s.paths.clear();
}

void follow(DragState& s, GdkDragContext* context) {
  // The same drag keeps its state; a new one first ends the old one, sending "leave" if "enter"
  // had been sent.
  if (s.context == context) return;
  const bool was_entered = s.entered;
  // Reset runs before the send, so the "leave" carries no paths.
  reset(s);
  if (was_entered) send(s, "leave", false);
  s.context = context;
}

void finish_drop(DragState& s, GdkDragContext* context, guint32 time) {
  if (s.paths.empty()) {  // no local file (a web link): nothing to open
    gtk_drag_finish(context, FALSE, FALSE, time);
    reset(s);
    return;
  }
  // When the data came only at the drop, "enter" is sent first so the page always sees "enter"
  // before "drop".
  if (!s.entered) send(s, "enter", true);
  send(s, "drop", true);
  // Success without deleting the source's data: the files are copied, not moved.
  gtk_drag_finish(context, TRUE, FALSE, time);
  reset(s);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  if (!ours(context)) return FALSE;
  auto& s = *static_cast<DragState*>(data);
  follow(s, context);
  // Motion after a leave means the pointer is back, so the pending leave is cancelled.
  cancel_leave(s);
  s.x = x;
  s.y = y;
  if (!s.asked) {
    s.asked = true;
    // The data is requested once per drag.
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  }
  // Copy is offered until the data arrives; data with no paths makes the status refuse the drop.
  const bool refused = s.have_data && s.paths.empty();
  gdk_drag_status(context, refused ? static_cast<GdkDragAction>(0) : GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean deferred_leave(gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  s.leave_source = 0;
  const bool was_entered = s.entered;
  reset(s);
  if (was_entered) send(s, "leave", false);
  return G_SOURCE_REMOVE;
}

// GTK sends leave before drop: wait a turn of the loop to tell them apart.
void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (context != s.context) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // Stopping the emission keeps WebKit from seeing the leave. A drop in the same loop turn cancels
  // the pending leave, and at most one is queued.
  if (s.leave_source == 0) s.leave_source = g_idle_add(deferred_leave, &s);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  if (!ours(context)) return FALSE;
  auto& s = *static_cast<DragState*>(data);
  follow(s, context);
  cancel_leave(s);
  s.x = x;
  s.y = y;
  if (s.have_data) {
    finish_drop(s, context, time);
    return TRUE;
  }
  // Without data the drop is remembered and finished in on_data_received.
  s.dropping = true;
  s.drop_time = time;
  if (!s.asked) {
    s.asked = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  }
  return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                      GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  // Data for another drag, data never requested, or a second delivery goes on to WebKit's
  // handlers.
  if (context != s.context || !s.asked || s.have_data) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  s.have_data = true;
  const gint length = gtk_selection_data_get_length(selection);
  const guchar* bytes = gtk_selection_data_get_data(selection);
  if (length > 0 && bytes != nullptr) {
    s.paths = paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  if (s.dropping) {
    // The saved drop time is used when there is one, else the time of the data.
    finish_drop(s, context, s.drop_time != 0 ? s.drop_time : time);
    return;
  }
  // "enter" is sent only once the data has yielded paths.
  if (!s.entered && !s.paths.empty()) {
    s.entered = true;
    send(s, "enter", true);
  }
}

void free_state(gpointer data) {
  auto* s = static_cast<DragState*>(data);
  // The idle source holds a pointer to this state, so it is removed before the delete.
  cancel_leave(*s);
  delete s;
}

}  // namespace

void attach_drag_drop(ShellWindow& window) {
  GtkWidget* view = GTK_WIDGET(window.view);
  // A null view, or a view that already has state, is left alone.
  if (view == nullptr || g_object_get_data(G_OBJECT(view), kStateKey) != nullptr) return;
  auto* state = new DragState{};
  state->label = window.label;
  g_object_set_data_full(G_OBJECT(view), kStateKey, state, free_state);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
}

}  // namespace kelvara::platform
