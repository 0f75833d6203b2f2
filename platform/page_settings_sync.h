// The page's settings in the shell: the process's copy, handed to every page
// before its scripts run, and each change saved to the settings file.
#pragma once
#include <webkit2/webkit2.h>

#include "base/json.h"
#include "core/page_settings.h"
#include "core/reply.h"

namespace kelvara::platform {

struct ShellWindow;

// Loaded from the file on first use (main thread).
PageSettings& page_settings();

// The view's user scripts: the settings as they are now, then the shell's
// own script. Main thread.
void install_user_scripts(WebKitUserContentManager* manager, const ShellWindow& window);

// A page's {changes: [{key, text|null}]}: in memory and in every window's
// next load at once; answered once the file holds them.
void take_settings_changes(const Json& args, const Reply& answer);

}  // namespace kelvara::platform
