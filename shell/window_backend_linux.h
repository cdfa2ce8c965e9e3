// The window operations and queries on one GTK window and its webview: what a
// shell::Window handle drives on this platform.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/builtin_commands.h"
#include "shell/window.h"

namespace shell {

class GtkWindowBackend final : public WindowBackend, public std::enable_shared_from_this<GtkWindowBackend> {
 public:
  // The window and its view are the toolkit's: they live until the window is
  // destroyed, which the owner reports through mark_destroyed.
  GtkWindowBackend(std::thread::id loop_thread, std::string label, GtkWindow* window, WebKitWebView* view,
                   bool maximizable);

  const std::string& label() const override { return label_; }
  Status center() override;
  Status show() override;
  Status set_focus() override;
  Status close() override;

  // Loop thread only, from here on.
  void mark_destroyed() { destroyed_ = true; }
  // Maps the hidden window unseen (see map_unseen) once its page has
  // committed, unless it has been shown by then; show() then reveals it.
  void map_unseen_once_committed();
  bool shows_own_content() const;
  // The read-only window and monitor queries; nothing for another command.
  std::optional<Answer> query(std::string_view command);
  // Centres the window on `monitor`, or on the primary one for nullptr.
  Status center_on(GdkMonitor* monitor);

 private:
  std::optional<bool> query_flag(std::string_view command) const;
  std::optional<std::string> query_value(std::string_view command) const;
  template <typename Action>
  Status now_or_posted(Action action) {
    if (std::this_thread::get_id() == loop_thread_) return action(*this);
    post([action](GtkWindowBackend& w) { (void)action(w); });
    return {};
  }
  void post(std::function<void(GtkWindowBackend&)> action);

  Status gone() const;
  Status center_now();
  Status show_now();
  Status focus_now();
  void map_unseen_now();
  void revealed();
  Status close_now();

  std::thread::id loop_thread_;
  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  bool maximizable_;
  bool destroyed_ = false;
  // none: showing maps the window; pending: mapped unseen, showing reveals it;
  // running: revealed once the webview has drawn.
  enum class Reveal { none, pending, running } reveal_ = Reveal::none;
  bool focus_when_revealed_ = false;
};

}  // namespace shell
