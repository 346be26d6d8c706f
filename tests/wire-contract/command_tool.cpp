// Answers command calls the way the program's bridge does, for the wire
// contract test: reads one JSON object per line, {"command": name, "args":
// {...}}, runs it against an in-memory database holding the sheet Tcontract
// (three columns, three rows), and writes one JSON line per call:
// {"status": "ok" | "failed" | "unknown", "json": <answer>, "badArguments": bool,
//  "events": [{"name", "payload"}, ...]}, the events the call sent while it ran
// (a worker's later events go with the call that is running when they come).
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#include <mutex>
#include <string>
#include <utility>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "core/workers.h"
#include "invoke/commands.h"

using namespace sheetlark;

namespace {

class CollectingSink : public EventSink {
 public:
  void emit(const std::string& name, const OrderedJson& payload) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({{"name", name}, {"payload", payload}});
  }
  OrderedJson take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(events_, OrderedJson::array());
  }

 private:
  std::mutex mutex_;
  OrderedJson events_ = OrderedJson::array();
};

Status make_contract_sheet(DbManager& manager) {
  const std::string table = "Tcontract";
  if (Status created = create_sheet_table(manager, table); !created) return created;
  return with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    const std::uint32_t widths[] = {3};
    std::string sql = "DROP TABLE " + quote_identifier(table) + ";";
    for (const std::string& statement : create_table_statements(table, import_columns(widths))) sql += statement + ";";
    sql += "INSERT INTO " + quote_identifier(table) +
           " (ordinal, col_1, col_2, col_3, col_2_real) VALUES (1, 'a', '1', 'x', 1), (2, 'b', '2', 'y', 2), "
           "(3, 'c', '3', 'z', 3);";
    return exec(db, sql);
  });
}

const char* status_name(CommandStatus status) {
  switch (status) {
    case CommandStatus::ok: return "ok";
    case CommandStatus::failed: return "failed";
    case CommandStatus::unknown_command: return "unknown";
  }
  return "?";
}

}  // namespace

int main() {
#if defined(_WIN32)
  // The reader compares bytes: no LF turned into CR LF on the way out (or in).
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Result<DbManager> manager = create_db_manager();
  if (!manager) {
    std::cerr << manager.error() << "\n";
    return 1;
  }
  if (Status made = make_contract_sheet(*manager); !made) {
    std::cerr << made.error() << "\n";
    return 1;
  }
  Workers workers;
  auto events = std::make_shared<CollectingSink>();
  CommandContext context{*manager, events, workers, {"/start/a.csv"}};
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    const OrderedJson call = OrderedJson::parse(line, nullptr, false);
    if (call.is_discarded() || !call.contains("command")) {
      std::cerr << "not a call: " << line << "\n";
      return 1;
    }
    const std::string args = call.contains("args") ? call["args"].dump() : "{}";
    const CommandOutcome outcome = run_command(call["command"].get<std::string>(), args, context);
    OrderedJson reply = {{"status", status_name(outcome.status)},
                         {"json", OrderedJson::parse(outcome.json)},
                         {"badArguments", outcome.error_kind == ErrorKind::bad_argument},
                         {"events", events->take()}};
    std::cout << reply.dump() << std::endl;
  }
  workers.stop_all();
  return 0;
}
