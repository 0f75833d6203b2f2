/*
 * Creates the web context shared by all windows. Website data and cache go under the application's
 * data and cache folders when both are known, and stay in memory otherwise. The web process
 * sandbox is turned on, every download is cancelled as soon as it starts, and tracing watches the
 * context.
 */
#include "platform/web_context.h"

#include "core/data_folder.h"
#include "platform/gowned.h"
#include "platform/trace.h"

namespace kelvara::platform {

namespace {
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}
}  // namespace

WebKitWebContext* create_web_context() {
  GOwned<WebKitWebsiteDataManager> data;
  auto data_folder = app_data_folder();
  auto cache_folder = app_cache_folder();
  // Both folders are needed. If either one is missing, nothing is kept on disk.
  if (data_folder && cache_folder) {
    std::string data_dir = *data_folder + "/webkit";
    std::string cache_dir = *cache_folder + "/webkit";
    data =
        adopt(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                              "base-cache-directory", cache_dir.c_str(), nullptr));
  } else {
    data = adopt(webkit_website_data_manager_new_ephemeral());
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
  trace_context(context);
  // The caller receives the reference this function created.
  return context;
}

}  // namespace kelvara::platform
