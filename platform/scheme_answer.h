// Finishing a custom-scheme request from a transport-free answer.
#pragma once
#include <webkit2/webkit2.h>

#include "core/http.h"

namespace kelvara::platform {

// Status, the answer's headers (Content-Type and Content-Length added when
// missing) and a stream that ends with the body.
void finish_with_answer(WebKitURISchemeRequest* request, HttpAnswer answer);

// A short plain answer: status and a text body.
void finish_with_text(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                      std::string body);

}  // namespace kelvara::platform
