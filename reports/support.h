// Commands the issue-report sheet needs from the shell: a cleaned error
// text and the screenshot upload.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/base64.h"
#include "core/call.h"
#include "core/dispatch.h"

namespace kelvara::reports {

inline constexpr std::size_t kReportLimitBytes = 3145728;

std::string clean_error_text(std::string_view text, const std::string& path);

// "404 Not Found"; "599 <unknown status code>" for a number without a phrase.
std::string status_text(long status);

struct UploadResult {
  bool ok;
  std::string text;  // the picture's URL, or the rejection
};

struct UploadOptions {
  long deadline_ms = 30000;
};

// Decodes, checks the size and posts to {site}/api/report-image.
UploadResult upload_report_image(std::string_view png_base64, const std::string& site_base_url,
                                 const UploadOptions& options = {});

void clean_error_command(App&, const Call&, const Reply&);
void upload_report_image_command(App&, const Call&, const Reply&);

}  // namespace kelvara::reports
