/*
 * Prints startup timing marks to stderr when KELVARA_TRACE is "1", with each time in milliseconds
 * since the process was executed. The Trace singleton holds the exec time, the names already
 * reported and the time the last script was served. Marks come from native calls, WebKit load and
 * web-process signals, served requests, and a page script that posts the page's own performance
 * marks back through a script message handler. trace_context and trace_view attach the signal
 * sources and must be called for each context and view to be traced.
 */
#include "platform/trace.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/json.h"

namespace kelvara::platform {

namespace {

constexpr const char* kHandler = "kelvaraTrace";

double clock_ms(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  // Seconds and nanoseconds become milliseconds: 2 s and 500000000 ns give 2500.
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The exec time as epoch ms: the process start (clock ticks since boot, from
// /proc/self/stat) moved onto the wall clock.
double exec_epoch_ms() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double boot_now = clock_ms(CLOCK_BOOTTIME);
  const double wall_now = clock_ms(CLOCK_REALTIME);
  // The command name in field 2 is wrapped in parentheses and may itself contain spaces or
  // parentheses, so parsing starts after the last ')'.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return wall_now;
  // Skipping ") " puts the stream at field 3.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Field 22 (starttime); the stream begins at field 3.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  // starttime counts clock ticks since boot. With 1500 ticks at 100 per second, the start is 15000
  // ms after boot; with boot_now at 20000 the process began 5000 ms ago, so the result is wall_now
  // minus 5000.
  const double ticks = std::strtod(field.c_str(), nullptr);
  return wall_now - (boot_now - ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

struct Trace {
  bool on = false;
  double exec = 0;
  double last_script = 0;  // when the last script was served, epoch ms
  std::set<std::string> seen;
};

Trace& trace() {
  // The state is built once, on first use; only a value of exactly "1" turns tracing on.
  static Trace t = [] {
    Trace made;
    const char* v = std::getenv("KELVARA_TRACE");
    made.on = v && std::string_view(v) == "1";
    if (made.on) {
      made.exec = exec_epoch_ms();
      // The exec line is printed at 0 because every later time is measured from exec.
      std::fprintf(stderr, "kelvara trace %8.1f ms  exec\n", 0.0);
    }
    return made;
  }();
  return t;
}

void print_at(double epoch_ms, std::string_view name) {
  // Each time is printed relative to exec.
  std::fprintf(stderr, "kelvara trace %8.1f ms  %.*s\n", epoch_ms - trace().exec,
               static_cast<int>(name.size()), name.data());
  std::fflush(stderr);
}

void mark_at(double epoch_ms, const std::string& name) {
  // A name already seen is dropped, so each mark prints only the first time.
  if (!trace().seen.insert(name).second) return;
  print_at(epoch_ms, name);
}

void on_web_process(WebKitWebContext*, gpointer) {
  trace_mark("web process launching");
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) trace_mark("load started");
  if (event == WEBKIT_LOAD_COMMITTED) trace_mark("load committed");
  if (event == WEBKIT_LOAD_FINISHED) trace_mark("load finished");
}

std::string text_of(const Json& v, const char* key) {
  auto it = v.find(key);
  // A missing or non-string name gives an empty string.
  return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}
double number_of(const Json& v, const char* key) {
  auto it = v.find(key);
  // A missing or non-numeric "at" gives -1, which the positive-time check below rejects.
  return it != v.end() && it->is_number() ? it->get<double>() : -1;
}

// {marks: [{name, at}]} with times as epoch ms.
void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  // Parsing runs without exceptions; invalid text yields a value that is not an object and is
  // ignored.
  Json message = Json::parse(text, nullptr, false);
  g_free(text);
  if (!message.is_object()) return;
  if (auto marks = message.find("marks"); marks != message.end() && marks->is_array())
    for (const auto& m : *marks)
      if (m.is_object() && number_of(m, "at") > 0) {
        const std::string name = text_of(m, "name");
        // This must be checked before mark_at records the name, or the first evaluation would look
        // already seen.
        const bool first_main = name == "main module evaluated" && !trace().seen.count(name);
        mark_at(number_of(m, "at"), name);
        // The gap is printed only when a script was served earlier; e.g. a mark at 1200 after a
        // script at 1150 prints 50.0 ms.
        if (first_main && trace().last_script > 0)
          std::fprintf(stderr,
                       "kelvara trace main module graph evaluated %.1f ms after its last script "
                       "was served\n",
                       number_of(m, "at") - trace().last_script);
      }
  std::fflush(stderr);
}

// Runs in the page from document start: reports the page's own marks
// (performance.mark "kelvara:<name>"), the first frame after the first
// commit and the first frame with document content in a pane.
constexpr const char* kPageScript = R"JS((() => {
  const post = (m) => window.webkit.messageHandlers.kelvaraTrace.postMessage(JSON.stringify(m));
  const epoch = (t) => performance.timeOrigin + t;
  const report = (name, t) => post({ marks: [{ name, at: epoch(t) }] });
  report('page document start', performance.now());
  const afterFrames = (n, fn) => requestAnimationFrame(() => (n > 1 ? afterFrames(n - 1, fn) : fn()));
  const hasDocument = () => {
    for (const page of document.querySelectorAll('.pane .page')) {
      if (page.querySelector('.dropzone')) continue;
      const skip = (n) => n.closest && n.closest('.viewer-message, .busy');
      for (const e of page.querySelectorAll('canvas, img, video, iframe'))
        if (!skip(e) && (e.tagName !== 'IMG' || (e.complete && e.naturalWidth > 0))) return true;
      const walk = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
      for (let n = walk.nextNode(); n; n = walk.nextNode())
        if (n.data.trim() && !skip(n.parentElement)) return true;
    }
    return false;
  };
  const watchDocument = () => {
    const tick = () => {
      if (hasDocument()) afterFrames(1, () => report('first document frame', performance.now()));
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (!e.name.startsWith('kelvara:')) continue;
      const name = e.name.slice(8);
      if (name === 'main') {
        report('main module evaluated', e.startTime);
      } else if (name === 'commit') {
        report('first React commit', e.startTime);
        afterFrames(2, () => report('first frame', performance.now()));
        watchDocument();
      } else {
        report(name, e.startTime);
      }
    }
  }).observe({ type: 'mark', buffered: true });
})();)JS";

}  // namespace

void trace_request(std::string_view path, std::uint64_t bytes, std::string_view encoding) {
  if (!trace().on) return;
  // The "page request served" mark prints once, but every served file gets its own line.
  trace_mark("page request served");
  const double now = clock_ms(CLOCK_REALTIME);
  // Only .js and .mjs paths update the last-script time used by the main-module gap.
  if (path.ends_with(".js") || path.ends_with(".mjs")) trace().last_script = now;
  std::string line = "served " + std::string(path) + " " + std::to_string(bytes) + " B";
  // The encoding is appended only when given, e.g. "served /app.js 1024 B (br)".
  if (!encoding.empty()) line += " (" + std::string(encoding) + ")";
  print_at(now, line);
}

bool trace_on() {
  return trace().on;
}

void trace_mark(std::string_view name) {
  if (!trace().on) return;
  mark_at(clock_ms(CLOCK_REALTIME), std::string(name));
}

void trace_context(WebKitWebContext* context) {
  if (!trace().on) return;
  g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_web_process), nullptr);
}

void trace_view(WebKitWebView* view, WebKitUserContentManager* manager) {
  if (!trace().on) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(manager, "script-message-received::kelvaraTrace", G_CALLBACK(on_page_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kHandler);
  const char* allow[] = {"kelvara://localhost/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager holds its own reference, so the local one is released.
  webkit_user_script_unref(script);
}

}  // namespace kelvara::platform
