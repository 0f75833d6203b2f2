/* A bare WebKitGTK window: the baseline for the start-up benchmark.
 * Prints "paint <epoch ms>" on stdout at the page's first contentful paint
 * (or first frame when paint timing is missing), then stays idle. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

/* Shows a minimal page in a WebKitGTK window and reports when it painted. The page posts one
   epoch-millisecond value, timeOrigin plus a page-relative time, to the "bench" handler, and
   on_message prints it as "paint <ms>". The sent flag passes only the first report. Because the
   fallback waits two frames and then 2000 ms, a first-contentful-paint entry normally wins. The
   GTK main loop then runs until the window is destroyed. */
static const char *kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head>"
    "<body><p>bare window</p><script>"
    "(function(){var sent=false;function send(t){if(sent)return;sent=true;"
    "webkit.messageHandlers.bench.postMessage(String(performance.timeOrigin+t));}"
    "try{new PerformanceObserver(function(l){l.getEntries().forEach(function(e){"
    "if(e.name==='first-contentful-paint')send(e.startTime);});})"
    ".observe({type:'paint',buffered:true});}catch(e){}"
    "requestAnimationFrame(function(){requestAnimationFrame(function(){"
    "setTimeout(function(){send(performance.now());},2000);});});})();"
    "</script></body></html>";

static void on_message(WebKitUserContentManager *ucm, WebKitJavascriptResult *res, gpointer data) {
  (void)ucm;
  (void)data;
  /* jsc_value_to_string returns a new string, which is freed with g_free once printed. */
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(res));
  printf("paint %s\n", text);
  fflush(stdout);
  g_free(text);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1040, 720);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  WebKitUserContentManager *ucm = webkit_user_content_manager_new();
  /* The detail after "::" must match the name passed to registration and used by
     webkit.messageHandlers in the page, or no message arrives. */
  g_signal_connect(ucm, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(ucm, "bench");
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
