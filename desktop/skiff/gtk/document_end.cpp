#include "skiff/gtk/document_end.hpp"

namespace skiff::gtk {

namespace {

struct DocumentOwner {
  Runtime& runtime;
  std::string label;
};

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* owner = static_cast<DocumentOwner*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) owner->runtime.document_ended(owner->label);
}

void on_destroyed(GtkWidget*, gpointer data) {
  auto* owner = static_cast<DocumentOwner*>(data);
  owner->runtime.document_ended(owner->label);
}

}  // namespace

void report_document_ends(WebKitWebView* webview, Runtime& runtime, std::string webview_label) {
  auto* owner = new DocumentOwner{runtime, std::move(webview_label)};
  g_object_set_data_full(G_OBJECT(webview), "skiff-document-owner", owner,
                         [](gpointer data) { delete static_cast<DocumentOwner*>(data); });
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), owner);
  g_signal_connect(webview, "destroy", G_CALLBACK(on_destroyed), owner);
}

}  // namespace skiff::gtk
