// Reading the command table and the TypeScript written from it.
#include <gtest/gtest.h>

#include "command_table.h"
#include "emit_command_types.h"
#include "gen_error.h"

namespace {

// Builds the whole {"records":...,"commands":...} text around the parts a test supplies and reads
// it through the generator, labelled commands.json.
kgen::CommandTable read(const std::string& commands, const std::string& records = "{}") {
  return kgen::read_command_table(kgen::parse_strict(
      R"({"records":)" + records + R"(,"commands":)" + commands + "}", "commands.json"));
}

TEST(CommandTable, RefusesMalformedEntries) {
  // Each pair is an input and a fragment that must appear in the thrown GenError text; matching by
  // substring lets a case check just the telling part.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"Read_text":{"args":{},"answer":"string"}})", "\"Read_text\" is not a command name"},
      {R"({"plugin:app|version":{"args":{},"answer":"string"}})", "is not a command name"},
      {R"({"read_text":{"answer":"string"}})", "needs either \"args\" or \"body\""},
      {R"({"save_part":{"args":{},"body":"bytes","answer":"string"}})", "needs either"},
      {R"({"read_text":{"args":{"path":"string"}}})", "needs \"answer\""},
      {R"({"read_text":{"args":{"path":"string"},"answer":"string","runs":"main"}})",
       "unknown field \"runs\""},
      {R"({"read_text":{"args":{"the-path":"string"},"answer":"string"}})",
       "\"the-path\" is not a valid name"},
      {R"({"read_text":{"args":{"path":""},"answer":"string"}})", "one-line TypeScript type"},
      {R"({"read_text":{"args":{"path":"string"},"answer":"string\n| null"}})", "one-line"},
      {R"({"read_text":{"args":{},"headers":{"x-name":"string"},"answer":"string"}})",
       "only a byte body takes headers"},
      {R"({"save_part":{"body":"text","answer":"string"}})", "body must be \"bytes\""},
      {R"({})", "must map names to commands"},
  };
  // A case that reads without throwing fails on its own, and any other exception type escapes and
  // fails the test.
  for (const auto& [commands, why] : cases) {
    try {
      read(commands);
      ADD_FAILURE() << "accepted " << commands;
    } catch (const kgen::GenError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << commands << ": " << e.what();
    }
  }
  // The record map is checked as well: this input must throw, whatever the message.
  EXPECT_THROW(read(R"({"a":{"args":{},"answer":"null"}})", R"({"documentInfo":"string"})"),
               kgen::GenError);
}

TEST(CommandTable, WritesRecordsArgumentsBodiesAndAnswers) {
  const std::string ts = kgen::emit_command_types(read(
      R"({"quit_app":{"args":{},"answer":"null"},
          "clean_error":{"args":{"text":"string","path":"string"},"answer":"string"},
          "save_part":{"body":"bytes","headers":{"x-name":"string"},"answer":"Saved"}})",
      R"({"Saved":"{ path: string }"})"));
  // Each expected line is searched whole, so spacing, field order and the newline matter; empty
  // args become Record<string, never>, and a byte body becomes Uint8Array | ArrayBuffer.
  for (const char* line : {
           "export type Saved = { path: string };\n",
           "  quit_app: { args: Record<string, never>; answer: null };\n",
           "  clean_error: { args: { text: string; path: string }; answer: string };\n",
           "  save_part: { args: Uint8Array | ArrayBuffer; headers: { \"x-name\": string }; "
           "answer: Saved };\n",
           "export type CommandName = keyof Commands;\n",
       })
    EXPECT_NE(ts.find(line), std::string::npos) << line << "\n" << ts;
}

}  // namespace
