#pragma once
// Whether the web view composites its layers with GL. Where GL is drawn in
// software (no GPU render node, or Mesa told to draw in software) compositing
// costs more start-up time and memory than it saves, so it is left off.
#include <string>

namespace kelvara {

struct GlFacts {
  bool render_node = false;      // a /dev/dri/renderD* node this user may open
  bool forced_software = false;  // LIBGL_ALWAYS_SOFTWARE set to a true value
};

bool compositing_pays(const GlFacts& facts);

// The facts of this machine: `dri` is the device folder, `software` the value
// of LIBGL_ALWAYS_SOFTWARE (null when unset).
GlFacts gl_facts(const std::string& dri, const char* software);

}  // namespace kelvara
