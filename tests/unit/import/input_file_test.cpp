// The file an import reads is shared with the other programs on the machine:
// a user loads a CSV that a spreadsheet program holds open, and that program
// may write, rename or replace the file while the import reads it. POSIX
// systems have no sharing modes; on Windows each of these fails unless the
// import's handle shares reading, writing and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>

#include "../support/scratch_dir.h"
#include "import/input_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace sheetlark {
namespace {

namespace fs = std::filesystem;

// The file held open the way a spreadsheet program holds the file it shows:
// for reading and writing, letting others only read.
class HeldBySpreadsheet {
 public:
  explicit HeldBySpreadsheet(const fs::path& path) {
#if defined(_WIN32)
    handle_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    held_ = handle_ != INVALID_HANDLE_VALUE;
#else
    stream_.open(path, std::ios::binary | std::ios::in | std::ios::out);
    held_ = stream_.is_open();
#endif
  }
  ~HeldBySpreadsheet() {
#if defined(_WIN32)
    if (held_) CloseHandle(handle_);
#endif
  }
  HeldBySpreadsheet(const HeldBySpreadsheet&) = delete;
  HeldBySpreadsheet& operator=(const HeldBySpreadsheet&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
#if defined(_WIN32)
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  std::fstream stream_;
#endif
};

std::string read_all(InputFile& file) {
  std::string text;
  char block[64];
  std::stop_source never;
  for (;;) {
    Result<std::size_t> got = file.read(block, sizeof block, never.get_token());
    if (!got) {
      ADD_FAILURE() << got.error();
      return text;
    }
    if (*got == 0) return text;
    text.append(block, *got);
  }
}

TEST(InputFileSharing, ReadsAFileThatAnotherProgramHoldsOpen) {
  const fs::path path = testing::scratch_dir("input_file") / "held.csv";
  std::ofstream(path, std::ios::binary) << "a,b\r\n";
  HeldBySpreadsheet spreadsheet(path);
  ASSERT_TRUE(spreadsheet.held());
  Result<InputFile> file = InputFile::open(path);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(read_all(*file), "a,b\r\n");
}

TEST(InputFileSharing, OtherProgramsMayWriteAndRenameTheFileWhileItIsRead) {
  const fs::path dir = testing::scratch_dir("input_file");
  const fs::path path = dir / "shared.csv";
  std::ofstream(path, std::ios::binary) << "a,b\n";
  Result<InputFile> file = InputFile::open(path);
  ASSERT_TRUE(file) << file.error();

  {
    std::ofstream other(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(other.is_open()) << "another program could not open the file for writing";
    other << "c,d\n";
  }
  std::error_code renamed;
  fs::rename(path, dir / "renamed.csv", renamed);
  EXPECT_FALSE(renamed) << "another program could not rename the file: " << renamed.message();

  EXPECT_EQ(read_all(*file), "a,b\nc,d\n");
}

TEST(InputFileSharing, AMissingFileFailsWithTheSystemsReason) {
  const fs::path path = testing::scratch_dir("input_file") / "missing.csv";
  Result<InputFile> file = InputFile::open(path);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.kind(), ErrorKind::file);
  EXPECT_FALSE(file.error().empty());
}

}  // namespace
}  // namespace sheetlark
