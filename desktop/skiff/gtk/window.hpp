#pragma once
// A native window of the shell and the web view that fills it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "skiff/core/page_close.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

class NativeWindow final : public WindowHandle {
 public:
  // Creates the window of `window_spec` and its web view, hands it to the runtime, which owns it
  // until it is destroyed, and starts loading the window_spec's address. Fails with the error
  // text when the web view profile cannot be created.
  static Result<> open(const WindowSpec& window_spec, Runtime& runtime);

  const std::string& label() const override { return label_; }
  std::string title() const override;
  Size inner_size() const override;
  Size outer_size() const override;
  Position inner_position() const override;
  Position outer_position() const override;
  double scale_factor() const override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_fullscreen() const override;
  bool is_focused() const override;
  bool is_visible() const override;
  bool is_enabled() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override;
  bool is_always_on_top() const override;
  Theme theme() const override;
  void toggle_maximize() override;
  Position webview_position() const override;
  Size webview_size() const override;
  void evaluate_script(const std::string& script) override;
  std::string page_address() const override;
  void request_close() override;
  // Shows the window over the others with the keyboard, restored when it was minimised.
  void present();

 private:
  NativeWindow(const WindowSpec& window_spec, Runtime& runtime, GtkWindow* window);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  static gboolean on_close_requested(GtkWidget*, GdkEvent*, gpointer self);
  static void on_page_closed(WebKitWebView*, gpointer self);
  static void on_page_settled(GObject* webview, GAsyncResult* result, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void on_destroyed(GtkWidget*, gpointer self);
  static void on_webview_destroyed(GtkWidget*, gpointer self);

  void place_webview(WebKitWebView* webview);
  void close_asking_page();
  GdkWindowState window_state() const;

  Runtime& runtime_;
  std::string label_;
  bool maximizable_;
  bool minimizable_;
  GtkWindow* window_;
  WebKitWebView* webview_ = nullptr;  // null once a page closed it
  PageClose page_close_;
  // Cancelled when the window goes: the page's answer may come after the window object.
  GObjectRef<GCancellable> page_settling_{g_cancellable_new()};
};

}  // namespace skiff::gtk
