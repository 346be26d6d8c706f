#include "export/export_worker.h"

#include <cstdint>
#include <utility>

#include "core/sql_text.h"
#include "export/buffered_file.h"
#include "export/csv_field.h"
#include "query/cell_text.h"
#include "query/sheet_header.h"

namespace sheetlark {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Status write_rows(sqlite3* db, const ExportOptions& options, BufferedFile& file) {
  Result<Statement> prepared = prepare(db, export_query(options));
  if (!prepared) return prepared.failure();
  Statement& stmt = *prepared;
  bind_conditions(stmt.get(), page_of(options));

  CsvFieldWriter field({options.encoding, options.quote_all, options.escape_newline});
  const int columns = static_cast<int>(options.columns.size());
  std::string& out = file.pending();
  // A sheet whose first line became its header row writes that line first, so
  // a file read and written again keeps its column names.
  Result<std::optional<std::vector<std::string>>> header = read_header_row(db, options.table, options.columns);
  if (!header) return header.failure();
  if (*header) {
    for (std::size_t i = 0; i < (*header)->size(); ++i) {
      if (i > 0) out.push_back(',');
      field.append((**header)[i], out);
    }
    out += options.line_ending;
  }
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      if (i > 0) out.push_back(',');
      // Only free SQL can put anything but text in a cell column; the page
      // query refuses such a cell with the same text.
      Result<std::string_view> value = cell_text(stmt.get(), i, options.columns[static_cast<std::size_t>(i)]);
      if (!value) return value.failure();
      field.append(*value, out);
    }
    out += options.line_ending;
    if (Status flushed = file.flush_if_full(); !flushed) return flushed;
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return {};
}

}  // namespace

PageRequest page_of(const ExportOptions& options) {
  PageRequest page{options.table, options.columns, {}, {}, {}, 0, 0};
  if (!options.all) {
    page.filters = options.filters;
    page.order = options.order;
    page.search = options.search;
    page.limit = options.limit;
    page.offset = options.offset;
  }
  return page;
}

std::string export_query(const ExportOptions& options) {
  std::string sql = "SELECT ";
  if (options.columns.empty()) {
    sql += "NULL";  // each row still gets its line ending
  } else {
    // Qualified with the table, so a column that is gone fails naming both
    // ("no such column: T.col_9"); the connection already refuses to read an
    // unknown double-quoted name as a string.
    const std::string table = quote_identifier(options.table);
    for (std::size_t i = 0; i < options.columns.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += table + "." + quote_identifier(options.columns[i]);
    }
  }
  return sql + page_rows_clause(page_of(options));
}

Status write_export(SharedConnection& connection, const ExportOptions& options) {
  BufferedFile file;
  if (Status opened = file.open(options.filename); !opened) return opened;
  if (options.bom && options.encoding == OutputEncoding::utf8) file.pending().append(kByteOrderMark);

  Status written =
      with_connection(connection, kPoisonedLockText, [&](sqlite3* db) { return write_rows(db, options, file); });
  if (!written) {
    (void)file.close();  // keeps what was written before the failure
    return written;
  }
  return file.close();
}

void run_export_worker(const std::shared_ptr<SharedConnection>& connection, const std::shared_ptr<EventSink>& events,
                       const ExportOptions& options) {
  Status status = write_export(*connection, options);
  if (!events) return;
  if (status) {
    emit_finish(*events);
  } else {
    emit_export_error(*events, options.filename, status.error());
  }
}

void start_export_worker(Workers& workers, std::shared_ptr<SharedConnection> connection,
                         std::shared_ptr<EventSink> events, ExportOptions options) {
  auto on_escape = [events, file = options.filename](const std::string& what) {
    if (events) emit_export_error(*events, file, "エクスポートが中断されました: " + what);
  };
  workers.start(
      options.table,
      [connection = std::move(connection), events, options = std::move(options)](std::stop_token) {
        run_export_worker(connection, events, options);
      },
      std::move(on_escape));
}

}  // namespace sheetlark
