#include <gtk/gtk.h>

#include "window/services/clipboard.h"

namespace services {
namespace {

void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer owned) {
  const auto& text = *static_cast<std::string*>(owned);
  gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
}

void forget_text(GtkClipboard*, gpointer owned) {
  delete static_cast<std::string*>(owned);
}

}  // namespace

std::expected<void, std::string> copy_to_clipboard(std::string_view text) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::unexpected("there is no display to hold the clipboard");
  if (text.size() > static_cast<std::size_t>(G_MAXINT))
    return std::unexpected("the text is too long for the clipboard");
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  // The clipboard owns this copy from here on and frees it when another owner
  // takes over; when taking the clipboard fails, it is still ours.
  auto* owned = new std::string(text);
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     serve_text, forget_text, owned);
  gtk_target_table_free(targets, count);
  if (!taken) {
    delete owned;
    return std::unexpected("the clipboard could not be taken over");
  }
  // Lets a clipboard manager keep the text after the window has closed.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  gtk_clipboard_store(clipboard);
  return {};
}

}  // namespace services
