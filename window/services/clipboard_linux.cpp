#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "handles/glib_owned_linux.h"
#include "handles/owned.h"
#include "window/services/clipboard.h"

namespace services {
namespace {

// The charset of a text/plain target: the one it names, or ASCII for the bare
// type. Nothing for the other text targets.
std::optional<std::string> plain_text_charset(GdkAtom target) {
  const handles::CharsPtr name(gdk_atom_name(target));
  const std::string_view text(name.get());
  std::optional<std::string> charset;
  if (text == "text/plain") {
    charset = "ASCII";
  } else if (text.starts_with("text/plain;charset=")) {
    charset = std::string(text.substr(std::string_view("text/plain;charset=").size()));
  }
  return charset;
}

void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer owned) {
  const auto& text = *static_cast<std::string*>(owned);
  const GdkAtom target = gtk_selection_data_get_target(selection);
  const auto charset = plain_text_charset(target);
  if (!charset) {
    gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
    return;
  }
  // GTK would turn every line feed of a text/plain answer into CR LF; the
  // text goes over unchanged instead, only converted to the asked charset.
  const auto* bytes = reinterpret_cast<const guchar*>(text.data());
  if (g_ascii_strcasecmp(charset->c_str(), "utf-8") == 0) {
    gtk_selection_data_set(selection, target, 8, bytes, static_cast<gint>(text.size()));
    return;
  }
  gsize written = 0;
  const handles::CharsPtr converted(g_convert_with_fallback(text.data(), static_cast<gssize>(text.size()),
                                                            charset->c_str(), "UTF-8", nullptr, nullptr,
                                                            &written, nullptr));
  if (!converted) return;  // the requestor gets no data for this target
  gtk_selection_data_set(selection, target, 8, reinterpret_cast<const guchar*>(converted.get()),
                         static_cast<gint>(written));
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

  gint count = 0;
  GtkTargetEntry* targets = nullptr;
  {
    const handles::Owned<GtkTargetList, gtk_target_list_unref> list(gtk_target_list_new(nullptr, 0));
    gtk_target_list_add_text_targets(list.get(), 0);
    targets = gtk_target_table_new_from_list(list.get(), &count);
  }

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
  // Lets a clipboard manager keep the text after the window has closed. The
  // text is handed over once, when the event loop ends (GTK waits at most 10 s
  // for the manager there), and not here: storing now would run the event loop
  // inside the copy for as long as the manager takes, other clicks included.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return {};
}

}  // namespace services
