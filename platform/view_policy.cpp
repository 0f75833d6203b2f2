/*
 * Connects handlers to a view's signals that decide navigations, responses, new windows,
 * permissions, context menu entries and reloads after the web process ends. Navigations pass only
 * to page addresses and a few local schemes, and a main-frame document must itself be a page
 * address. Only the termination handler keeps state: a CrashLog owned by its signal connection and
 * deleted by that connection's destroy notify.
 */
#include "platform/view_policy.h"

#include <string_view>

#include "platform/gowned.h"
#include "core/sender_check.h"

namespace kelvara::platform {

namespace {

// Besides addresses that is_page_uri accepts, only exactly about:blank or about:srcdoc, or any
// blob: or data: URL, passes. For example, "about:blank#top" is refused because the about: checks
// are whole-string matches.
bool navigation_allowed(std::string_view uri) {
  return is_page_uri(uri) || uri == "about:blank" || uri == "about:srcdoc" ||
         uri.starts_with("blob:") || uri.starts_with("data:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      // A navigation without a request or URI is ignored, not allowed.
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      if (uri && navigation_allowed(uri))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      // TRUE tells WebKit the decision was made here and stops other handlers.
      return TRUE;
    }
    // Requests for new windows are always ignored.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Responses of a type WebKit cannot show are ignored here, so they are neither shown nor
      // handed on.
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // Only the top-level document is held to page addresses. Subresources and subframe documents
      // pass once their type is supported.
      if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (!uri || !is_page_uri(uri)) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
      }
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    // Other decision types are left to WebKit's default handling.
    default:
      return FALSE;
  }
}

// Every permission request is denied.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// Returning null from "create" means no new view is made.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

bool dropped_menu_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  // Walks a copy of the item list, because removing items changes the menu's own list while it is
  // being walked.
  GOwned<GList> items(g_list_copy(webkit_context_menu_get_items(menu)));
  for (GList* at = items.get(); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    if (dropped_menu_action(webkit_context_menu_item_get_stock_action(item)))
      webkit_context_menu_remove(menu, item);
  }
  // FALSE lets WebKit show the trimmed menu.
  return FALSE;
}

// Reload after a crash, at most three times in any minute.
struct CrashLog {
  // A ring of the last three reload times in monotonic microseconds. A value of 0 marks a slot
  // that was never used.
  gint64 times[3] = {0, 0, 0};
  int next = 0;
};

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto* log = static_cast<CrashLog*>(data);
  const gint64 now = g_get_monotonic_time();
  // The slot about to be overwritten holds the oldest of the last three reloads. With reloads at
  // 0, 10 and 20 s, a crash at 30 s finds the oldest 30 s old, under 60, so it returns without
  // reloading or recording. A crash at 61 s reloads and replaces the slot.
  const gint64 oldest = log->times[log->next];
  g_printerr("kelvara: the web process of a window ended (%s)\n",
             reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "memory limit or termination");
  if (oldest != 0 && now - oldest < G_USEC_PER_SEC * 60) return;
  log->times[log->next] = now;
  log->next = (log->next + 1) % 3;
  webkit_web_view_reload(view);
}

}  // namespace

void lock_view(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  // Each view gets its own CrashLog. The destroy notify deletes it when the connection goes away.
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), new CrashLog,
      [](gpointer p, GClosure*) { delete static_cast<CrashLog*>(p); }, GConnectFlags(0));
}

}  // namespace kelvara::platform
