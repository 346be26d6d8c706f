#include "import/import_worker.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/file_path.h"
#include "core/sheet_layout.h"
#include "core/workers.h"
#include "import/import_reader.h"
#include "import/input_file.h"
#include "import/sheet_writer.h"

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
  // The next batch, or nothing once `stop` is requested.
  std::optional<ImportBatch> pop(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop, [&] { return !batches_.empty(); })) return std::nullopt;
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
  std::condition_variable_any changed_;
  std::deque<ImportBatch> batches_;
  bool closed_ = false;
};

std::string system_text(const std::error_code& ec) { return ec.message(); }

// Makes the default file when nothing exists at `path`; an error text or empty.
std::string create_default_file(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    return "ファイルを作成できませんでした: " + utf8_from_path(path) + " (" +
           system_text({errno, std::generic_category()}) + ")";
  }
  out.write(kNewFileContent.data(), static_cast<std::streamsize>(kNewFileContent.size()));
  out.close();
  if (!out) return "ファイルを作成できませんでした: " + utf8_from_path(path);
  return {};
}

// Reads the whole file on the calling thread, pushing batches to `queue`,
// until its end, a failure or `stop`. No line and no record is taken beyond
// `max_cell` bytes, the most a cell can hold.
void read_file(InputFile& file, std::size_t max_cell, BatchQueue& queue, const std::stop_token& stop) {
  ImportState state;
  bool writer_gone = false;
  ImportReader reader(
      state,
      [&](ImportBatch& batch) {
        if (!queue.push(std::move(batch))) writer_gone = true;
        return !writer_gone;
      },
      max_cell);
  LineReader lines(kBlockSize, max_cell);
  Status status = lines.read([&](char* into, std::size_t size) { return file.read(into, size, stop); },
                             [&](std::string_view line, LineBreak kind) { return reader.import_line(line, kind); });
  if (writer_gone || (!status && status.kind() == ErrorKind::cancelled)) return;
  std::string read_error;
  if (!status) {
    read_error = status.kind() == ErrorKind::too_large
                     ? status.error()
                     : "ファイルの読み込み中にエラーが発生しました (" + status.error() + ")";
  }
  reader.finish(read_error);
}

}  // namespace

bool run_import(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::string path,
                std::stop_token stop) {
  // A stopped import says nothing: its sheet is closed, or the program ends.
  auto fail = [&](const std::string& message) {
    if (!stop.stop_requested()) emit_sheet_error(*events, table, message);
    return false;
  };

  // The stop is looked at under the lock: whoever closes a sheet asks its
  // import to stop before taking the lock to drop the table, so a table made
  // here is either dropped by them or never made.
  std::size_t max_cell = 0;
  Status created = with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    if (stop.stop_requested()) return import_cancelled();
    max_cell = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
    return create_sheet_table(db, table);
  });
  if (!created) return fail("シートを作成できませんでした (" + created.error() + ")");
  const fs::path file = path_from_utf8(path);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    if (std::string error = create_default_file(file); !error.empty()) return fail(error);
  } else if (fs::is_directory(status)) {
    return fail("フォルダーは読み込めません: " + path);
  }
  Result<InputFile> in = InputFile::open(file);
  if (!in) return fail("ファイルを開けませんでした: " + path + " (" + in.error() + ")");

  BatchQueue queue;
  // The reading thread stops with the import and also when the writing side
  // ends early, so joining it never waits on a file that has nothing to say.
  std::stop_source reading_stop;
  std::stop_callback forward_stop(stop, [&] { reading_stop.request_stop(); });
  std::thread reading([&, reading_token = reading_stop.get_token()] {
    run_guarded(
        [&] { read_file(*in, max_cell, queue, reading_token); },
        [&](const std::string& what) { queue.fail("ファイルの読み込み中にエラーが発生しました (" + what + ")"); });
  });
  SheetWriter writer(manager.connection, table, stop);
  bool first_batch = true;
  bool complete = false;
  std::string error;
  for (;;) {
    std::optional<ImportBatch> batch = queue.pop(stop);
    if (!batch) break;  // stopped: nobody waits for its rows
    // The reader never queues a row wider than a sheet holds.
    Status widened = writer.add_columns(*batch, kMaxSheetColumns);
    // Rows the table is wide enough for are kept even when widening failed.
    Status written = writer.write_batch(*batch, [&] {
      if (widened && !batch->last && first_batch) emit_first(*events);
    });
    first_batch = false;
    if (!widened) {
      error = "列を追加できませんでした (" + widened.error() + ")";
    } else if (!written) {
      error = "データベースへの書き込みに失敗しました (" + written.error() + ")";
    } else if (!batch->read_error.empty()) {
      error = batch->read_error;
    }
    complete = error.empty() && batch->last;
    if (!error.empty() || batch->last) break;
  }
  reading_stop.request_stop();
  queue.close();
  reading.join();
  // The indexes left out while the rows came in are built for the rows
  // committed, also when the import failed: a sheet that stays open has every
  // index. The sheet is reported complete only once they exist. A stopped
  // import builds nothing (see SheetWriter).
  if (complete) {
    Status built = writer.build_deferred_indexes([&] { emit_open(*events, table); });
    if (!built) error = "インデックスを作成できませんでした: " + built.error();
  } else if (!error.empty()) {
    (void)writer.build_deferred_indexes([] {});
  }
  if (!error.empty()) return fail(error);
  return complete;
}

void start_import(Workers& workers, DbManager manager, std::shared_ptr<EventSink> events, std::string table,
                  std::string path, std::function<void(const std::stop_token&)> when_loaded) {
  auto on_escape = [events, table](const std::string& what) {
    emit_sheet_error(*events, table, "読み込みが中断されました: " + what);
  };
  workers.start(
      table,
      [manager = std::move(manager), events, table, path = std::move(path),
       when_loaded = std::move(when_loaded)](std::stop_token stop) {
        if (run_import(manager, events, table, path, stop) && when_loaded && !stop.stop_requested()) when_loaded(stop);
      },
      std::move(on_escape));
}

}  // namespace sheetlark
