// The one way usage and exception events leave the program.
#pragma once
#include "base/json.h"
#include "core/app.h"

namespace kelvara::reports {

// Applies the stored consent; never fails; returns before anything is sent.
void capture(App& app, const std::string& name, Json properties);

Json common_properties(const App& app);

// Runs before the process ends: gives pending posts a short, bounded grace.
void drain_captures();
// Lets posts run again after drain_captures (a restart that failed).
void resume_captures();

}  // namespace kelvara::reports
