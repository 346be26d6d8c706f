// invoke_count and invoke_cancel_count: the rows of a sheet that pass a
// search and filters, counted on a worker after the page that needed them
// (invoke_select with countLater), reported as the count grows with
// emit-count.
#include <chrono>

#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/match_counter.h"

namespace sheetlark {

namespace {

// How often a growing count is reported; the last report always goes out.
constexpr auto kReportEvery = std::chrono::milliseconds(250);

}  // namespace

Result<OrderedJson> invoke_count(const CommandContext& context, const CountArgs& args) {
  Result<PageRequest> request =
      make_page_request(SelectArgs{args.table, args.columns, 0, 0, {}, args.filters, args.search});
  if (!request) return request.failure();
  const RunningCounts::Started started = context.counts->begin(args.table);
  auto run = [counts = context.counts, events = context.events, connection = context.db.connection,
              request = std::move(*request), started](std::stop_token worker_stop) {
    // Stopped by a newer count, by the UI, or with the sheet or the program.
    std::stop_source stop;
    std::stop_callback from_worker(worker_stop, [&] { stop.request_stop(); });
    std::stop_callback from_counts(started.stop, [&] { stop.request_stop(); });
    auto last_report = std::chrono::steady_clock::now() - kReportEvery;
    std::int64_t matched = 0;
    Status counted = count_matches(*connection, request, stop.get_token(), [&](std::int64_t so_far, bool done) {
      matched = so_far;
      const auto now = std::chrono::steady_clock::now();
      if (events == nullptr || stop.stop_requested() || (!done && now - last_report < kReportEvery)) return;
      last_report = now;
      emit_count(*events, started.id, request.table, so_far, done);
    });
    if (!counted && counted.kind() != ErrorKind::cancelled && events != nullptr && !stop.stop_requested()) {
      emit_count(*events, started.id, request.table, matched, true, counted.error());
    }
    counts->end(started.id);
  };
  auto on_escape = [counts = context.counts, events = context.events, table = args.table,
                    id = started.id](const std::string& what) {
    if (events != nullptr) emit_count(*events, id, table, 0, true, what);
    counts->end(id);
  };
  // Keyed by the table, so closing the sheet stops its count too.
  context.workers.start(args.table, std::move(run), std::move(on_escape));
  return OrderedJson(started.id);
}

Result<OrderedJson> invoke_cancel_count(const CommandContext& context, const CancelCountArgs& args) {
  return OrderedJson(context.counts->cancel(args.count));
}

}  // namespace sheetlark
