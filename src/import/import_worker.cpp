#include "import/import_worker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "import/import_reader.h"
#include "import/sheet_writer.h"
#include "core/workers.h"
#include "core/sheet_layout.h"

namespace sheetlark {

namespace {

namespace fs = std::filesystem;

// Hands batches from the reading thread to the writing one. Two batches in
// flight keep both cores busy; more would only hold memory.
class BatchQueue {
 public:
  // Blocks while the queue is full; false once the writer has given up.
  bool push(ImportBatch batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return batches_.size() < kCapacity || closed_; });
    if (closed_) return false;
    batches_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
  }
  ImportBatch pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !batches_.empty(); });
    ImportBatch batch = std::move(batches_.front());
    batches_.pop_front();
    changed_.notify_all();
    return batch;
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // The reading side died: the writer gets a last batch carrying why, so it
  // keeps what was committed and reports the failure.
  void fail(std::string message) {
    std::lock_guard lock(mutex_);
    ImportBatch batch;
    batch.last = true;
    batch.read_error = std::move(message);
    batches_.push_back(std::move(batch));
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kCapacity = 2;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ImportBatch> batches_;
  bool closed_ = false;
};

std::string system_text(const std::error_code& ec) { return ec.message(); }

// Makes the default file when nothing exists at `path`; an error text or empty.
std::string create_default_file(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return "ファイルを作成できませんでした: " + path.string() + " (" + system_text({errno, std::generic_category()}) + ")";
  out.write(kNewFileContent.data(), static_cast<std::streamsize>(kNewFileContent.size()));
  out.close();
  if (!out) return "ファイルを作成できませんでした: " + path.string();
  return {};
}

// Reads the whole file on the calling thread, pushing batches to `queue`.
void read_file(std::ifstream& in, const std::string& table, BatchQueue& queue) {
  ImportState state;
  state.table = table;
  bool writer_gone = false;
  ImportReader reader(state, [&](ImportBatch& batch) {
    if (!queue.push(std::move(batch))) writer_gone = true;
    return !writer_gone;
  });
  LineReader lines;
  Status status = lines.read(in, [&](std::string_view line, LineBreak kind) { return reader.import_line(line, kind); });
  if (writer_gone) return;
  reader.finish(status ? std::string() : "ファイルの読み込み中にエラーが発生しました: " + status.error());
}

// Brings the table to the width the batch needs. A line wider than a sheet
// can hold fails the import at once, after the columns of the rows before it
// are in place, rather than adding some two thousand columns one by one
// only to fail on the last of them.
// The error's text is the one the user reads; SQLite's own words stay in parentheses.
Status widen_for(SheetWriter& writer, const ImportBatch& batch) {
  if (Status status = writer.add_columns(batch, kMaxSheetColumns); !status) {
    return Error(status.kind(), "列を追加できませんでした (" + status.error() + ")", status.failure().code);
  }
  if (batch.columns_needed <= kMaxSheetColumns) return {};
  return Error(ErrorKind::too_large, "列を追加できませんでした: 1行に" + std::to_string(batch.columns_needed) +
                                         "個のフィールドがあり、シートに入る列は" + std::to_string(kMaxSheetColumns) +
                                         "列までです");
}

}  // namespace

void run_import(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::string path,
                std::stop_token stop) {
  auto fail = [&](const std::string& message) { emit_sheet_error(*events, table, message); };

  if (Status created = create_sheet_table(manager, table); !created) {
    return fail("シートを作成できませんでした (" + created.error() + ")");
  }
  const fs::path file = fs::u8path(path);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    if (std::string error = create_default_file(file); !error.empty()) return fail(error);
  } else if (fs::is_directory(status)) {
    return fail("フォルダーは読み込めません: " + path);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return fail("ファイルを開けませんでした: " + path + " (" + system_text({errno, std::generic_category()}) + ")");
  }

  BatchQueue queue;
  std::thread reading([&] {
    run_guarded([&] { read_file(in, table, queue); },
                [&](const std::string& what) { queue.fail("ファイルの読み込み中にエラーが発生しました: " + what); });
  });
  SheetWriter writer(manager.connection, table);
  bool first_batch = true;
  std::string error;
  for (;;) {
    ImportBatch batch = queue.pop();
    if (stop.stop_requested()) break;  // the sheet was closed: nobody waits for its rows
    Status widened = widen_for(writer, batch);
    // Rows the table is wide enough for are kept even when widening failed.
    Status written = writer.write_batch(batch, [&] {
      if (!widened) return;
      if (batch.last && batch.read_error.empty()) {
        emit_open(*events, table);
      } else if (!batch.last && first_batch) {
        emit_first(*events);
      }
    });
    first_batch = false;
    if (!widened) {
      error = widened.error();
    } else if (!written) {
      error = "データベースへの書き込みに失敗しました (" + written.error() + ")";
    } else if (!batch.read_error.empty()) {
      error = batch.read_error;
    }
    if (!error.empty() || batch.last) break;
  }
  queue.close();
  reading.join();
  if (!error.empty()) fail(error);
}

void start_import(Workers& workers, DbManager manager, std::shared_ptr<EventSink> events, std::string table,
                  std::string path) {
  auto on_escape = [events, table](const std::string& what) {
    emit_sheet_error(*events, table, "読み込みが中断されました: " + what);
  };
  workers.start(
      table,
      [manager = std::move(manager), events, table, path = std::move(path)](std::stop_token stop) {
        run_import(manager, events, table, path, stop);
      },
      std::move(on_escape));
}

}  // namespace sheetlark
