/*
 * Turns a transport-free HttpAnswer into a finished WebKit custom-scheme request.
 * finish_with_answer builds a body stream and creates the response with the body length. It then
 * sets the status and content type and copies the answer's headers into a libsoup header set,
 * adding Content-Type and Content-Length when absent. finish_with_text wraps a text body in a
 * one-segment answer with its own type, length and no-store headers, then hands it on.
 */
#include "platform/scheme_answer.h"

#include <libsoup/soup.h>

#include <string>

#include "platform/body_stream.h"
#include "platform/gowned.h"

namespace kelvara::platform {

namespace {

// Literal bodies become one memory stream; file ranges a bounded stream.
GOwned<GInputStream> stream_for(std::vector<BodySegment> body) {
  // The body stays literal only if no segment refers to a file; total sums the literal sizes to
  // reserve the joined text once.
  bool literal = true;
  std::size_t total = 0;
  for (const auto& segment : body) {
    if (segment.file) literal = false;
    total += segment.literal.size();
  }
  // A single file segment sends the whole segment list to the bounded file stream.
  if (!literal) return adopt(body_stream_new(std::move(body)));
  // The heap string is owned by the GBytes, whose free function deletes it when the last reference
  // goes, so the stream's data outlives this function.
  auto* text = new std::string();
  text->reserve(total);
  for (const auto& segment : body) text->append(segment.literal);
  GOwned<GBytes> bytes(g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text));
  return adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
}

}  // namespace

void finish_with_answer(WebKitURISchemeRequest* request, HttpAnswer answer) {
  // The length is read before the body is moved out below.
  const std::uint64_t length = answer.body_length();
  std::string content_type = "application/octet-stream";
  // With no Content-Type header the type falls back to application/octet-stream.
  if (const std::string* type = answer.header("Content-Type")) content_type = *type;
  const bool has_length = answer.header("Content-Length") != nullptr;

  GOwned<GInputStream> stream = stream_for(std::move(answer.body));
  GOwned<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  bool has_type = false;
  for (const auto& [name, value] : answer.headers) {
    // Names are compared case-insensitively, so "content-type" also stops a second type header
    // being added.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) has_type = true;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  if (!has_type) soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  if (!has_length)
    soup_message_headers_append(headers, "Content-Length", std::to_string(length).c_str());
  // The response owns the headers from here on.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);

  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_text(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                      std::string body) {
  HttpAnswer answer;
  answer.status = status;
  answer.headers.emplace_back("Content-Type", std::string(content_type));
  answer.headers.emplace_back("Content-Length", std::to_string(body.size()));
  answer.headers.emplace_back("Cache-Control", "no-store");
  BodySegment segment;
  segment.literal = std::move(body);
  // The segment length equals the text's byte size.
  segment.length = segment.literal.size();
  answer.body.push_back(std::move(segment));
  finish_with_answer(request, std::move(answer));
}

}  // namespace kelvara::platform
