// The system's open and save dialogs (GtkFileChooserNative: the desktop
// portal when there is one, GTK's own dialog otherwise). They answer when
// closed: null when cancelled, else the path (a list of paths for an open
// dialog that allows several).
#pragma once

#include <gtk/gtk.h>

#include "core/json.h"
#include "shell/gtk/scheme_answer.h"

namespace sheetlark::gtk {

// args: {multiple: bool, filters: [{name, extensions: [...]}]}; "*" = any.
void show_open_dialog(GtkWindow* parent, const OrderedJson& args, SchemeAnswerPtr answer);

// args: {defaultPath: string, filters: [...]}
void show_save_dialog(GtkWindow* parent, const OrderedJson& args, SchemeAnswerPtr answer);

}  // namespace sheetlark::gtk
