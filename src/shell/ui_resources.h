// The table of UI resources packed into this executable at build time (the
// definition is generated from the UI build's output).
#pragma once

#include <span>

#include "shell/resources.h"

namespace sheetlark {

std::span<const PackedResource> packed_ui_resources();

}  // namespace sheetlark
