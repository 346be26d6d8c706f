// Core events reach every open window's page as a CustomEvent on `window`.
#pragma once

#include <memory>

#include "core/events.h"
#include "shell/gtk/shell_state.h"

namespace sheetlark::gtk {

class WindowEventSink : public EventSink {
 public:
  explicit WindowEventSink(std::weak_ptr<ShellState> state) : state_(std::move(state)) {}
  // Any thread: the payload is serialised here, the pages are reached from
  // the main thread.
  void emit(const std::string& name, const OrderedJson& payload) override;

 private:
  std::weak_ptr<ShellState> state_;
};

}  // namespace sheetlark::gtk
