// invoke_open looks at the start of a file before it names a sheet for it: a
// file that does not look like text is refused with a fixed text the UI asks
// the user about, and loaded when asked again with "binary"; a file that is
// not there yet, a folder and a pipe are not looked at (the import deals with
// them, and a pipe's reading must not hold up the command).
#include <gtest/gtest.h>

#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "../support/recording_event_sink.h"
#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "import/file_start.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

struct OpenFixture : ::testing::Test {
  DbManager manager = testing::make_memory_db();
  Workers workers;
  std::shared_ptr<testing::RecordingEventSink> events = std::make_shared<testing::RecordingEventSink>();
  CommandContext context{manager, events, workers, {}};
  std::filesystem::path dir = testing::scratch_dir("open");

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  CommandOutcome open(const std::filesystem::path& path, std::optional<bool> binary = std::nullopt) {
    OrderedJson args = {{"file", path.string()}};
    if (binary) args["binary"] = *binary;
    return run_command("invoke_open", args.dump(), context);
  }
};

TEST_F(OpenFixture, AFileThatIsNotTextIsLoadedOnlyWhenAskedFor) {
  const auto archive = write("data.tgz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\xED\xBD", 12));
  for (std::optional<bool> binary : {std::optional<bool>(), std::optional<bool>(false)}) {
    const CommandOutcome refused = open(archive, binary);
    EXPECT_EQ(refused.status, CommandStatus::failed);
    EXPECT_EQ(refused.json, OrderedJson(kNotTextFileText).dump());
  }
  EXPECT_TRUE(events->events().empty());

  const CommandOutcome taken = open(archive, true);
  ASSERT_EQ(taken.status, CommandStatus::ok) << taken.json;
  const std::string table = OrderedJson::parse(taken.json).get<std::string>();
  EXPECT_EQ(events->wait_for("emit-open"), OrderedJson(table));
}

TEST_F(OpenFixture, TextAndWhatCannotBeLookedAtAreNamedAtOnce) {
  const auto csv = write("a.csv", "a,b\n1,2\n");
  const auto folder = dir / "folder";
  std::filesystem::create_directory(folder);
  for (const auto& path : {csv, dir / "not-there-yet.csv", folder}) {
    const CommandOutcome opened = open(path);
    EXPECT_EQ(opened.status, CommandStatus::ok) << path << ": " << opened.json;
  }
#if !defined(_WIN32)
  // No writer ever comes: the answer must not wait for one.
  const auto pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(open(pipe).status, CommandStatus::ok);
#endif
  workers.stop_all();
}

}  // namespace
}  // namespace sheetlark
