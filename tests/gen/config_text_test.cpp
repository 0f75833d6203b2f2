// The embedded texts: the configuration and the user script.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "core/app_context.h"
#include "platform/internals.h"

namespace {

// Reads in binary so the comparison is byte for byte; a missing file gives an empty string, which
// fails the match.
std::string read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(EmbeddedTexts, ByteForByte) {
  // Both paths come from build macros, and the embedded texts must equal those files exactly.
  EXPECT_EQ(kelvara::config_text(), read(KELVARA_CONFIG_TEXT_FILE));
  EXPECT_EQ(kelvara::internals_script(), read(KELVARA_INTERNALS_FILE));
}

TEST(EmbeddedTexts, FileAssociations) {
  const auto doc = nlohmann::ordered_json::parse(kelvara::config_text());
  const auto& assoc = doc.at("bundle").at("fileAssociations");
  // The names are listed in the expected order, so the test checks both the groups and their
  // order.
  const std::vector<std::string> names = {"PDF document",
                                          "Markdown document",
                                          "Image",
                                          "Word document",
                                          "OpenDocument text",
                                          "Plain text document",
                                          "Spreadsheet",
                                          "Source code",
                                          "eBook",
                                          "Comic book",
                                          "Camera raw photo",
                                          "Rich Text document",
                                          "Presentation",
                                          "iWork document",
                                          "FictionBook",
                                          "Video",
                                          "Audio",
                                          "Archive",
                                          "Jupyter notebook",
                                          "Font",
                                          "Email message",
                                          "Database",
                                          "3D model",
                                          "Diagram"};
  // ASSERT stops the test on a count mismatch, so names[i] below never reads past the end.
  ASSERT_EQ(assoc.size(), names.size());
  std::set<std::string> seen;
  std::map<std::string, std::string> group_of;
  size_t total = 0;
  for (size_t i = 0; i < assoc.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(assoc[i].at("name"), names[i]);
    EXPECT_EQ(assoc[i].at("role"), "Viewer");
    for (const auto& ext : assoc[i].at("ext")) {
      const std::string e = ext.get<std::string>();
      std::string lower = e;
      // Each extension must already be lower case; seen catches an extension listed twice, and
      // group_of records its group.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(e, lower);
      EXPECT_TRUE(seen.insert(e).second) << e << " twice";
      group_of[e] = names[i];
      ++total;
    }
  }
  // 202 extensions in total across the 24 groups.
  EXPECT_EQ(total, 202u);
  EXPECT_EQ(group_of["md"], "Markdown document");
  EXPECT_EQ(group_of["json"], "Source code");
  EXPECT_EQ(group_of["psd"], "Image");
  EXPECT_EQ(group_of["parquet"], "Database");
  // Order inside a group is kept.
  EXPECT_EQ(assoc[1].at("ext"), nlohmann::ordered_json({"md", "markdown", "mdown", "mkd", "mkdn"}));
  EXPECT_EQ(assoc[21].at("ext"), nlohmann::ordered_json({"sqlite", "sqlite3", "db3", "parquet"}));
  // Only some groups carry a mimeType: the PDF group does, the Image group does not.
  EXPECT_EQ(assoc[0].at("mimeType"), "application/pdf");
  EXPECT_FALSE(assoc[2].contains("mimeType"));
}

}  // namespace
