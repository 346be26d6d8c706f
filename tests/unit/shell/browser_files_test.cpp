// The serving machine's files as the browser mode's dialog and uploads see
// them: a folder's listing with the dialog's filter, and the private folder
// uploads land in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/scratch_dir.h"
#include "shell/http/folder_listing.h"
#include "shell/http/upload_folder.h"
#include "shell/http/utf8_path.h"

namespace sheetlark {
namespace {

namespace fs = std::filesystem;

// Absolute on every system: under Wine the build folder's path has no drive
// ("/work/..."), and the listing takes absolute paths only.
fs::path scratch() { return fs::absolute(testing::scratch_dir("shell")); }

// Creates or empties the file and writes size bytes of 'x', giving the listing a known size. The
// stream is a temporary, so it closes and flushes before the next statement.
void touch(const fs::path& file, std::size_t size = 0) {
  std::ofstream(file, std::ios::binary) << std::string(size, 'x');
}

// Reduces a listing to its names in order, with a slash after each folder, so one comparison
// checks order, filter and kind together.
std::vector<std::string> names(const OrderedJson& listing) {
  std::vector<std::string> out;
  for (const auto& entry : listing["entries"]) {
    out.push_back(entry["name"].get<std::string>() + (entry["folder"].get<bool>() ? "/" : ""));
  }
  return out;
}

// The expectations show that entries whose names start with a dot are left out and folders come
// before files. Names sort without regard to case, so Alpha comes before zeta and A.CSV before
// b.csv. Extensions also match without regard to case, and both "*" and an empty list let every
// file through.
TEST(FolderListing, FoldersFirstThenTheFilesTheFilterLetsThrough) {
  const fs::path dir = scratch();
  fs::create_directories(dir / "zeta");
  fs::create_directories(dir / "Alpha");
  fs::create_directories(dir / ".hidden");
  touch(dir / "b.csv", 12);
  touch(dir / "A.CSV");
  touch(dir / "notes.txt");
  touch(dir / ".secret.csv");
  touch(dir / path_from_utf8("データ.csv"));

  struct Case {
    std::vector<std::string> extensions;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"csv"}, {"Alpha/", "zeta/", "A.CSV", "b.csv", "データ.csv"}},
      {{"*"}, {"Alpha/", "zeta/", "A.CSV", "b.csv", "notes.txt", "データ.csv"}},
      {{}, {"Alpha/", "zeta/", "A.CSV", "b.csv", "notes.txt", "データ.csv"}},
      {{"txt", "sqlite"}, {"Alpha/", "zeta/", "notes.txt"}},
  };
  for (const Case& c : cases) {
    Result<OrderedJson> listing = list_folder(utf8_of(dir), c.extensions);
    ASSERT_TRUE(listing) << listing.error();
    EXPECT_EQ(names(*listing), c.expected);
  }

  // A path through zeta/.. is reported in canonical form, and its parent is the parent of that
  // form.
  Result<OrderedJson> listing = list_folder(utf8_of(dir) + "/zeta/..", {"csv"});
  ASSERT_TRUE(listing);
  EXPECT_EQ((*listing)["path"], utf8_of(fs::canonical(dir)));
  EXPECT_EQ((*listing)["parent"], utf8_of(fs::canonical(dir).parent_path()));
  // The fourth entry is b.csv: two folders, then A.CSV, then b.csv. A folder's size is null.
  const auto& b = (*listing)["entries"][3];
  EXPECT_EQ(b["path"], utf8_of(fs::canonical(dir) / "b.csv"));
  EXPECT_EQ(b["size"], 12);
  EXPECT_TRUE((*listing)["entries"][0]["size"].is_null());
  EXPECT_FALSE(listing->contains("selected"));
}

// A path naming a file lists the file's folder and reports the file as selected. A folder's
// listing has no selected key.
TEST(FolderListing, AFilesPathListsItsFolderWithTheFileChosen) {
  const fs::path dir = scratch();
  touch(dir / "pick.csv");
  Result<OrderedJson> listing = list_folder(utf8_of(dir / "pick.csv"), {"csv"});
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ((*listing)["path"], utf8_of(fs::canonical(dir)));
  EXPECT_EQ((*listing)["selected"], utf8_of(fs::canonical(dir) / "pick.csv"));
}

// The root's parent is null. A missing folder and a relative path both fail, with an error that
// contains the path given.
TEST(FolderListing, RootHasNoParentAndMissingOrRelativeFoldersFail) {
  // "/" here, "Z:\\" under Wine.
  Result<OrderedJson> root = list_folder(utf8_of(scratch().root_path()), {"csv"});
  ASSERT_TRUE(root) << root.error();
  EXPECT_TRUE((*root)["parent"].is_null());

  const fs::path dir = scratch();
  for (const std::string& bad : {utf8_of(dir / "missing"), std::string("relative/folder")}) {
    Result<OrderedJson> listing = list_folder(bad, {});
    ASSERT_FALSE(listing) << bad;
    EXPECT_NE(listing.error().find(bad), std::string::npos) << listing.error();
  }
}

TEST(UploadFolder, EachUploadKeepsItsNameInAFolderOfItsOwnAndAllGoAtTheEnd) {
  const fs::path dir = scratch();
  fs::path root;
  {
    // Every file lives under root, one folder below dir, each in a folder of its own. Leaving this
    // scope destroys uploads, and that removes root with everything in it.
    UploadFolder uploads(dir);
    Result<fs::path> first = uploads.new_file("report.csv");
    // Only the last part of a Windows-style path is kept, so both files are named report.csv.
    // Their separate folders keep them from overwriting each other.
    Result<fs::path> second = uploads.new_file("C:\\Users\\me\\report.csv");  // only the last part counts
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename(), "report.csv");
    EXPECT_EQ(second->filename(), "report.csv");
    EXPECT_NE(first->parent_path(), second->parent_path());
    root = first->parent_path().parent_path();
    EXPECT_EQ(root.parent_path(), dir);
#if !defined(_WIN32)
    // Windows has no mode bits: there the folder lies in the user's own
    // temporary folder, whose access list admits the user alone.
    EXPECT_EQ(fs::status(root).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    touch(*first, 3);
    touch(*second, 3);
    // discard removes the file's own folder. The other upload stays.
    uploads.discard(*second);
    EXPECT_FALSE(fs::exists(second->parent_path()));
    EXPECT_TRUE(fs::exists(*first));
    EXPECT_TRUE(uploads.has_room_for(1024));
    // A small upload fits, while 2^62 bytes does not.
    EXPECT_FALSE(uploads.has_room_for(std::uint64_t(1) << 62));
  }
  EXPECT_FALSE(fs::exists(root));
}

TEST(UploadFolder, NamesThatAreNoFileNamesAreRefused) {
  // Refused: the empty name, names made only of dots, a name ending in a slash, a path whose last
  // part is "..", and names with control characters. A path with a usable last part is cut down to
  // that part.
  for (const std::string_view name : {"", ".", "..", "a/", "x/..", "bad\nname.csv", "tab\t.csv"}) {
    EXPECT_FALSE(upload_file_name(name)) << name;
  }
  EXPECT_EQ(*upload_file_name("../../etc/passwd"), "passwd");
  EXPECT_EQ(*upload_file_name("データ 1.csv"), "データ 1.csv");
}

}  // namespace
}  // namespace sheetlark
