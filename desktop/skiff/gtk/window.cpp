#include "skiff/gtk/window.hpp"

#include <memory>

#include "skiff/gtk/document_url.hpp"
#include "skiff/gtk/downloads.hpp"
#include "skiff/gtk/find_bar.hpp"
#include "skiff/gtk/leave_page_question.hpp"
#include "skiff/gtk/web_context.hpp"
#include "skiff/gtk/webview.hpp"
#include "skiff/gtk/window_attributes.hpp"

namespace skiff::gtk {

Result<> NativeWindow::open(const WindowSpec& window_spec, Runtime& runtime) {
  auto context = shared_web_context(runtime);
  if (!context) return Failure{context.error()};
  // The address is known before the window exists: the engine starts its processes and the
  // first request while the window is created and shown.
  prefetch_host_address(*context, window_spec.url);
  WebKitWebView* webview = create_webview(*context, window_spec, runtime);
  webkit_web_view_load_uri(webview, window_spec.url.serialize().c_str());

  // GTK creates the native window when it is shown; creating the widget cannot fail. GTK owns
  // a top-level window until it is destroyed.
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(widget);
  apply_window_attributes(window, window_spec, runtime.application().default_icon());
  std::unique_ptr<NativeWindow> native(new NativeWindow(window_spec, runtime, window));
  native->place_webview(webview);
  runtime.add_window(std::move(native));

  if (window_spec.visible) {
    gtk_widget_show_all(widget);
    if (window_spec.focus) gtk_window_present(window);
  }
  return {};
}

NativeWindow::NativeWindow(const WindowSpec& window_spec, Runtime& runtime, GtkWindow* window)
    : runtime_(runtime),
      label_(window_spec.label),
      maximizable_(window_spec.maximizable),
      minimizable_(window_spec.minimizable),
      window_(window) {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_close_requested), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
}

void NativeWindow::place_webview(WebKitWebView* webview) {
  webview_ = webview;
  // The overlay lets the download and find bars sit over the web view, which fills the window.
  // Each container takes over the floating reference of what is added to it.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(webview));
  add_download_bar(GTK_OVERLAY(overlay), webview, runtime_.application());
  add_find_bar(GTK_OVERLAY(overlay), webview);
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  gtk_widget_grab_focus(GTK_WIDGET(webview));
  g_signal_connect(webview, "destroy", G_CALLBACK(on_webview_destroyed), this);
  g_signal_connect(webview, "close", G_CALLBACK(on_page_closed), this);
  g_signal_connect(webview, "script-dialog", G_CALLBACK(on_script_dialog), this);
}

gboolean NativeWindow::on_close_requested(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  // A page that listens to close-requested keeps the window open and decides itself.
  if (window->runtime_.close_requested(window->label_)) window->close_asking_page();
  return TRUE;
}

void NativeWindow::close_asking_page() {
  if (webview_ && page_close_.requested() == PageClose::Next::ask_page) {
    // The engine runs the page's beforeunload handlers and emits close once the page may go: at
    // once when it has none (or no page process runs), after "Leave" when it asks, and never
    // after "Stay".
    webkit_web_view_try_close(webview_);
    return;
  }
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void NativeWindow::on_page_closed(WebKitWebView* webview, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  // A page's own window.close() removes the web view only; its window stays open, empty.
  if (!window->page_close_.asking()) {
    gtk_widget_destroy(GTK_WIDGET(webview));
    return;
  }
  // The engine also reports a page as closed when it has not answered within 50 ms, while its
  // beforeunload handlers may still be running and about to put the question. A script runs in
  // the page only after them: the window goes once it has run, unless the user chose to stay.
  webkit_web_view_evaluate_javascript(webview, "0", -1, nullptr, nullptr,
                                      window->page_settling_.get(), on_page_settled, window);
}

void NativeWindow::on_page_settled(GObject* webview, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(webview), result, &error)) {
    g_object_unref(value);
  }
  // A page process that ended also settles the page; a cancelled check has no window left.
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  if (cancelled) return;
  auto* window = static_cast<NativeWindow*>(self);
  if (window->page_close_.page_closed()) gtk_widget_destroy(GTK_WIDGET(window->window_));
}

gboolean NativeWindow::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  // Any other dialog, and the question before a navigation, is the engine's own.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
      !window->page_close_.asking()) {
    return FALSE;
  }
  window->page_close_.question_shown();
  // The question goes with the window, which then no longer hears the answer.
  ask_leave_page(window->window_, dialog,
                 [window](bool leave) { window->page_close_.answered(leave); });
  return TRUE;
}

void NativeWindow::on_destroyed(GtkWidget*, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  // The web view is destroyed after its window, and the window object goes before the widgets
  // do: neither may call back into it.
  g_cancellable_cancel(window->page_settling_.get());
  if (window->webview_) g_signal_handlers_disconnect_by_data(window->webview_, window);
  g_signal_handlers_disconnect_by_data(window->window_, window);
  window->runtime_.window_destroyed(window->label_);
}

void NativeWindow::on_webview_destroyed(GtkWidget*, gpointer self) {
  static_cast<NativeWindow*>(self)->webview_ = nullptr;
}

GdkWindowState NativeWindow::window_state() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  return native ? gdk_window_get_state(native) : GdkWindowState(0);
}

std::string NativeWindow::title() const {
  const char* title = gtk_window_get_title(window_);
  return title ? title : "";
}

double NativeWindow::scale_factor() const {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

Size NativeWindow::inner_size() const {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  return {width * scale_factor(), height * scale_factor()};
}

Size NativeWindow::outer_size() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!native) return inner_size();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  return {frame.width * scale_factor(), frame.height * scale_factor()};
}

Position NativeWindow::inner_position() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  int x = 0, y = 0;
  if (native) gdk_window_get_origin(native, &x, &y);
  return {x * scale_factor(), y * scale_factor()};
}

Position NativeWindow::outer_position() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!native) return inner_position();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  return {frame.x * scale_factor(), frame.y * scale_factor()};
}

bool NativeWindow::is_maximized() const {
  return gtk_window_is_maximized(window_);
}
bool NativeWindow::is_minimized() const {
  return window_state() & GDK_WINDOW_STATE_ICONIFIED;
}
bool NativeWindow::is_fullscreen() const {
  return window_state() & GDK_WINDOW_STATE_FULLSCREEN;
}
bool NativeWindow::is_focused() const {
  return gtk_window_is_active(window_);
}
bool NativeWindow::is_visible() const {
  return gtk_widget_get_visible(GTK_WIDGET(window_));
}
bool NativeWindow::is_enabled() const {
  return gtk_widget_get_sensitive(GTK_WIDGET(window_));
}
bool NativeWindow::is_decorated() const {
  return gtk_window_get_decorated(window_);
}
bool NativeWindow::is_resizable() const {
  return gtk_window_get_resizable(window_);
}
bool NativeWindow::is_closable() const {
  return gtk_window_get_deletable(window_);
}
bool NativeWindow::is_always_on_top() const {
  return window_state() & GDK_WINDOW_STATE_ABOVE;
}

// Whatever the theme is called, a dark one draws light text.
Theme NativeWindow::theme() const {
  GdkRGBA text{};
  gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                              GTK_STATE_FLAG_NORMAL, &text);
  double luminance = 0.2126 * text.red + 0.7152 * text.green + 0.0722 * text.blue;
  return luminance > 0.5 ? Theme::dark : Theme::light;
}

void NativeWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

Position NativeWindow::webview_position() const {
  if (!webview_) return {};
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET(webview_), &area);
  return {area.x * scale_factor(), area.y * scale_factor()};
}

Size NativeWindow::webview_size() const {
  if (!webview_) return {};
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET(webview_), &area);
  return {area.width * scale_factor(), area.height * scale_factor()};
}

void NativeWindow::present() {
  gtk_window_present(window_);
}

void NativeWindow::evaluate_script(const std::string& script) {
  if (!webview_) return;
  webkit_web_view_evaluate_javascript(webview_, script.c_str(), gssize(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

std::string NativeWindow::page_address() const {
  if (!webview_) return {};
  auto address = document_url(webview_);
  return address ? address->serialize() : std::string();
}

// The window manager's close button sends delete-event; so does this.
void NativeWindow::request_close() {
  gtk_window_close(window_);
}

}  // namespace skiff::gtk
