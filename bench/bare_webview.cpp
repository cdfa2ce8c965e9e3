// The baseline of the start-up benchmark: a bare WebKitGTK window that loads
// a static page and shows itself once the page has loaded.
//
// Left at WebKit's defaults, unless asked for the program-wide settings that
// pell-window makes (the benchmark's like-for-like anchor):
//   --ephemeral        a web context that keeps nothing on disk
//   --document-viewer  WebKit's cache model for a single local page
//   --x11              the toolkit's X11 backend only, for WebKit's processes too
//   --name=<name>      the program's name as GLib knows it
// The renderer comes from the environment (WEBKIT_DISABLE_DMABUF_RENDERER), as
// it does for pell-window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace {

constexpr const char* kPage = R"html(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>Pell</title>
<style>body { font: 13px sans-serif; margin: 16px; }</style></head>
<body><main id="app"><p>A static page.</p></main></body></html>)html";

struct Options {
  bool ephemeral = false;
  bool document_viewer = false;
  bool x11 = false;
};

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--ephemeral") options.ephemeral = true;
    if (arg == "--document-viewer") options.document_viewer = true;
    if (arg == "--x11") options.x11 = true;
    if (arg.starts_with("--name=")) g_set_prgname(argv[i] + arg.find('=') + 1);
  }
  return options;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  if (options.x11) {
    gdk_set_allowed_backends("x11");
    g_setenv("GDK_BACKEND", "x11", TRUE);
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Pell");
  gtk_window_set_default_size(GTK_WINDOW(window), 380, 560);
  WebKitWebContext* context =
      options.ephemeral ? webkit_web_context_new_ephemeral() : webkit_web_context_get_default();
  if (options.document_viewer)
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, nullptr);
  gtk_main();
  return 0;
}
