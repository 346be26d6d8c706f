// The page's own file dialog in the browser mode lists the serving machine's
// folders through this: one folder's subfolders and the files that match the
// dialog's filter.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace sheetlark {

// `folder` is absolute, or empty for the Documents folder. `extensions`
// without dots ("csv"), compared without regard to case; "*" or an empty
// list lets every file through. The answer:
//   {"path": the folder, absolute and normalised,
//    "parent": its parent folder, or null at the top,
//    "separator": "/" or "\\",
//    "entries": [{"name", "path", "folder": bool, "size": bytes or null}]}
// with folders first, then files, each by name. Hidden entries (a leading
// dot) and entries that cannot be looked at are left out. A file's path lists
// its folder and adds "selected": the file's path.
Result<OrderedJson> list_folder(const std::string& folder, const std::vector<std::string>& extensions);

}  // namespace sheetlark
