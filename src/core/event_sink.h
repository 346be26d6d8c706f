// How workers report to the UI: an event name and a JSON payload, delivered
// to every open window. Implementations must accept calls from any thread.
#pragma once

#include <string>

#include "core/json.h"

namespace sheetlark {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, const OrderedJson& payload) = 0;
};

}  // namespace sheetlark
