// The search index's own duties beside the equivalence tests (which check
// that answers through it are the plain statement's): which searches it
// narrows, and that its temporary file goes with the sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "../support/scratch_dir.h"
#include "query/search_index.h"
#include "query_sheet.h"

namespace sheetlark::testing {
namespace {

namespace fs = std::filesystem;

// The variable that names the temporary folder the system hands out: TMPDIR
// on POSIX; on Windows TMP, read from the process's environment block.
#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
void set_variable(const char* name, const std::optional<std::string>& value) {
  SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}
#else
constexpr const char* kTempVariable = "TMPDIR";
void set_variable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}
#endif

// Index files are made in the temporary folder: one of the test's own here.
class SearchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv(kTempVariable); old != nullptr) old_tmpdir_ = old;
    dir_ = fs::absolute(scratch_dir("search_index"));
    set_variable(kTempVariable, dir_.string());
    sheet_.create("Tsearch", 2);
    sheet_.sql(
        "INSERT INTO Tsearch (ordinal, col_1, col_2) VALUES (1, '東京都港区', 'apple'), (2, '大阪府', 'Banana'), "
        "(3, NULL, 'cherry pie')");
  }
  void TearDown() override { set_variable(kTempVariable, old_tmpdir_); }

  std::size_t index_files() const {
    std::size_t n = 0;
    for (const auto& file : fs::directory_iterator(dir_))
      n += file.path().filename().string().starts_with("sheetlark-search-");
    return n;
  }
  SearchIndexes& indexes() { return *sheet_.context.search_indexes; }
  void build() {
    ASSERT_TRUE(indexes().begin("Tsearch"));
    Status built = indexes().build(*sheet_.manager.connection, "Tsearch", {});
    ASSERT_TRUE(built.ok()) << built.error();
  }
  Result<std::optional<std::vector<std::int64_t>>> candidates(const std::string& search,
                                                              std::vector<std::string> columns = {"col_1", "col_2"}) {
    PageRequest request;
    request.table = "Tsearch";
    request.columns = std::move(columns);
    request.search = search;
    ConnectionLock lock(*sheet_.manager.connection);
    return indexes().candidates(request, 3);
  }

  QuerySheet sheet_;
  fs::path dir_;
  std::optional<std::string> old_tmpdir_;
};

TEST_F(SearchIndexTest, NamesTheRowsThatMayHoldATextOfThreeCharactersOrMore) {
  build();
  EXPECT_TRUE(indexes().ready("Tsearch"));
  struct Case {
    const char* search;
    std::optional<std::vector<std::int64_t>> rows;  // nothing: the search reads the sheet
  };
  const Case cases[] = {
      {"東京都", std::vector<std::int64_t>{1}},
      {"BANANA", std::vector<std::int64_t>{2}},  // case folded, as LIKE folds ASCII
      {"rry p", std::vector<std::int64_t>{3}},
      {"absent", std::vector<std::int64_t>{}},
      {"ap", std::nullopt},  // too short for its pieces
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<std::optional<std::vector<std::int64_t>>> found = candidates(c.search);
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(*found, c.rows) << c.search;
  }
  // A column the index lacks: it cannot tell.
  sheet_.sql("ALTER TABLE Tsearch ADD COLUMN col_9 TEXT");
  Result<std::optional<std::vector<std::int64_t>>> wider = candidates("apple", {"col_9"});
  ASSERT_TRUE(wider.ok());
  EXPECT_FALSE(wider->has_value());
}

TEST_F(SearchIndexTest, RowsChangedSinceTheBuildAreAlwaysLookedAt) {
  build();
  sheet_.sql("UPDATE Tsearch SET col_2 = 'pineapple' WHERE id = 2");
  sheet_.sql("INSERT INTO Tsearch (ordinal, col_1) VALUES (4, 'x')");
  Result<std::optional<std::vector<std::int64_t>>> found = candidates("pineapple");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, (std::vector<std::int64_t>{2, 4}));
}

TEST_F(SearchIndexTest, ItsFileGoesWhenTheSheetGoesOrIsRenamed) {
  build();
  EXPECT_EQ(index_files(), 1u);
  ASSERT_TRUE(invoke_remove(sheet_.context, TableArgs{"Tsearch"}).ok());
  EXPECT_FALSE(indexes().ready("Tsearch"));
  EXPECT_EQ(index_files(), 0u);

  sheet_.create("Tsearch", 2);
  build();
  ASSERT_TRUE(invoke_table_name_change(sheet_.context, RenameArgs{"Tsearch", "Trenamed"}).ok());
  EXPECT_EQ(index_files(), 0u);
}

TEST_F(SearchIndexTest, AStoppedBuildLeavesNoIndexAndNoFile) {
  ASSERT_TRUE(indexes().begin("Tsearch"));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(indexes().build(*sheet_.manager.connection, "Tsearch", stop.get_token()).ok());
  EXPECT_FALSE(indexes().ready("Tsearch"));
  EXPECT_FALSE(indexes().building("Tsearch"));
  EXPECT_EQ(index_files(), 0u);
  // And a later search may ask for one again.
  EXPECT_TRUE(indexes().begin("Tsearch"));
}

}  // namespace
}  // namespace sheetlark::testing
