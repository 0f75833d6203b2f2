// The lower steps of sending one event: the body and its background post.
#pragma once
#include <functional>
#include <string>

#include "base/json.h"
#include "core/app.h"

namespace kelvara::reports {

// True when this build has an analytics key and an ingestion address.
bool analytics_available(const App& app);

// {api_key, distinct_id, event, properties}, keys sorted at every depth;
// keys of `own` replace those of `common`.
Json capture_body(const std::string& api_key, const std::string& name,
                  const std::string& distinct_id, const Json& common, const Json& own);

// Posts one body to <url> on the runtime pool: total deadline, no
// redirects, answer capped and ignored. Does nothing without analytics.
void capture_task(App& app, Json body);

// Blocking post, as the task runs it. Answers the HTTP status, 0 on failure.
long post_capture(const std::string& url, const std::string& body, long timeout_ms);

// Tests: a sink that takes every body instead of the network.
void set_capture_sink(std::function<void(const Json&)> sink);

}  // namespace kelvara::reports
