#include "skiff/gtk/downloads.hpp"

#include <glib/gstdio.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "skiff/core/application.hpp"
#include "skiff/core/log/download_failures.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/gtk/download_destination.hpp"
#include "skiff/gtk/runnable_file.hpp"

namespace skiff::gtk {

namespace {

// One download's row of the bar: what became of it, and for a saved file the buttons that act
// on that file and no other.
class DownloadRow {
 public:
  DownloadRow(GtkBox* rows, Application& application)
      : application_(application),
        bar_(sink(gtk_info_bar_new())),
        label_(sink(gtk_label_new(nullptr))) {
    GtkWidget* bar = bar_.get();
    gtk_label_set_ellipsize(GTK_LABEL(label_.get()), PANGO_ELLIPSIZE_MIDDLE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))),
                      label_.get());
    // The mnemonics (Alt+O, Alt+F) reach the buttons while the page has the keyboard.
    open_ = retain(gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Open", kOpen));
    show_in_folder_ =
        retain(gtk_info_bar_add_button(GTK_INFO_BAR(bar), "Show in _folder", kShowInFolder));
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), TRUE);
    g_signal_connect(bar, "response", G_CALLBACK(on_response), this);
    gtk_widget_set_no_show_all(bar, TRUE);
    gtk_widget_show(label_.get());
    gtk_box_pack_end(rows, bar, FALSE, FALSE, 0);
    // Newer rows go above the older ones, which stay where the pointer may be about to click.
    gtk_box_reorder_child(rows, bar, 0);
  }

  ~DownloadRow() {
    stop_closing();
    g_signal_handlers_disconnect_by_data(bar_.get(), this);
    if (GtkWidget* rows = gtk_widget_get_parent(bar_.get()))
      gtk_container_remove(GTK_CONTAINER(rows), bar_.get());
  }

  DownloadRow(const DownloadRow&) = delete;
  DownloadRow& operator=(const DownloadRow&) = delete;

  bool closed() const { return closed_; }

  // `file` is the saved file the buttons act on; without one the row offers none, and "Open"
  // only for a file that runs no program. A row that reports a download's end closes by itself
  // after a while.
  void show(const std::string& text, GtkMessageType type, bool ended,
            const std::string& file = {}) {
    stop_closing();
    if (ended) closing_ = g_timeout_add_seconds(kCloseAfterSeconds, on_close_time, this);
    file_ = file;
    std::string shown = text;
    bool openable = !file_.empty() && !can_run_programs(file_);
    if (!file_.empty() && !openable)
      shown += ". Files of this kind can run programs: it is not opened from here.";
    gtk_widget_set_visible(open_.get(), openable);
    gtk_widget_set_visible(show_in_folder_.get(), !file_.empty());
    gtk_label_set_text(GTK_LABEL(label_.get()), shown.c_str());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), type);
    gtk_widget_show(bar_.get());
  }

 private:
  enum Response { kOpen = 1, kShowInFolder = 2 };
  // Long enough to reach for a button after the file has arrived.
  static constexpr guint kCloseAfterSeconds = 30;

  static void on_response(GtkInfoBar*, gint response, gpointer self) {
    auto* row = static_cast<DownloadRow*>(self);
    if (response == kOpen) {
      // Asked again: the file may have been replaced since the row was shown.
      if (!can_run_programs(row->file_)) row->application_.open_downloaded_file(row->file_);
    } else if (response == kShowInFolder) {
      row->application_.show_downloaded_file(row->file_);
    } else {
      row->close();
    }
  }

  static gboolean on_close_time(gpointer self) {
    auto* row = static_cast<DownloadRow*>(self);
    row->closing_ = 0;
    row->close();
    return G_SOURCE_REMOVE;
  }

  // Hidden for good; its bar removes it later, never inside its own signal.
  void close() {
    stop_closing();
    closed_ = true;
    gtk_widget_hide(bar_.get());
  }

  void stop_closing() {
    if (closing_ != 0) g_source_remove(closing_);
    closing_ = 0;
  }

  Application& application_;
  // Ours besides the containers': a download may report after its window is gone, which
  // destroyed the row's widgets.
  GObjectRef<GtkWidget> bar_;
  GObjectRef<GtkWidget> label_;
  GObjectRef<GtkWidget> open_;
  GObjectRef<GtkWidget> show_in_folder_;
  std::string file_;
  guint closing_ = 0;  // the timeout that closes the row, while one runs
  bool closed_ = false;
};

// The rows of a web view's downloads, over the lower edge of the page.
class DownloadBar {
 public:
  DownloadBar(GtkOverlay* overlay, Application& application)
      : application_(application), rows_(sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))) {
    gtk_widget_set_valign(rows_.get(), GTK_ALIGN_END);
    gtk_widget_set_halign(rows_.get(), GTK_ALIGN_FILL);
    gtk_widget_show(rows_.get());
    gtk_overlay_add_overlay(overlay, rows_.get());
  }

  DownloadBar(const DownloadBar&) = delete;
  DownloadBar& operator=(const DownloadBar&) = delete;

  // A new row; the closed ones go, and the oldest when there are too many.
  unsigned add_row() {
    std::erase_if(rows_by_id_, [](const auto& entry) { return entry.second->closed(); });
    if (rows_by_id_.size() >= kMaxRows) rows_by_id_.erase(rows_by_id_.begin());
    unsigned id = ++last_id_;
    rows_by_id_.emplace(id, std::make_unique<DownloadRow>(GTK_BOX(rows_.get()), application_));
    return id;
  }

  // The row, unless it was closed.
  DownloadRow* row(unsigned id) {
    auto found = rows_by_id_.find(id);
    if (found == rows_by_id_.end() || found->second->closed()) return nullptr;
    return found->second.get();
  }

 private:
  // Rows beside the page's own content: enough for downloads started together.
  static constexpr std::size_t kMaxRows = 3;

  Application& application_;
  GObjectRef<GtkWidget> rows_;
  std::map<unsigned, std::unique_ptr<DownloadRow>> rows_by_id_;  // oldest first
  unsigned last_id_ = 0;
};

constexpr const char* kBarKey = "skiff-download-bar";
constexpr const char* kRowKey = "skiff-download-row";
constexpr const char* kNameKey = "skiff-download-name";
constexpr const char* kPathKey = "skiff-download-path";
constexpr const char* kFailedKey = "skiff-download-failed";

std::string downloads_folder() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  GText fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

DownloadBar* bar_of(WebKitDownload* download) {
  WebKitWebView* webview = webkit_download_get_web_view(download);
  return webview ? static_cast<DownloadBar*>(g_object_get_data(G_OBJECT(webview), kBarKey))
                 : nullptr;
}

// The download's own row; with `reopen` a new one when there is none (an end is always shown).
DownloadRow* row_of(WebKitDownload* download, bool reopen) {
  DownloadBar* bar = bar_of(download);
  if (!bar) return nullptr;
  auto id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(download), kRowKey));
  if (DownloadRow* row = id ? bar->row(id) : nullptr) return row;
  if (!reopen) return nullptr;
  id = bar->add_row();
  g_object_set_data(G_OBJECT(download), kRowKey, GUINT_TO_POINTER(id));
  return bar->row(id);
}

std::string name_of(WebKitDownload* download) {
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey));
  return name ? name : "file";
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string folder = downloads_folder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  std::string name = safe_file_name(suggested);
  auto path = reserve_download_file(folder, name);
  if (!path) {
    // Nowhere to save it: the download stops, and the bar says why (the engine would only
    // report a cancellation).
    log::download_failed("cannot create a file in the Downloads folder: " + path.error());
    if (DownloadRow* row = row_of(download, true)) {
      row->show("Download of " + name + " failed: cannot create a file in " + folder + ": " +
                    path.error(),
                GTK_MESSAGE_ERROR, true);
    }
    g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
    webkit_download_cancel(download);
    return TRUE;
  }
  // The download's data owns the name and the path from here.
  GText saved_name(g_path_get_basename(path->c_str()));
  g_object_set_data_full(G_OBJECT(download), kNameKey, saved_name.release(), g_free);
  g_object_set_data_full(G_OBJECT(download), kPathKey, g_strdup(path->c_str()), g_free);
  // The file is ours, reserved empty a moment ago.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path->c_str());
  if (DownloadRow* row = row_of(download, true))
    row->show("Downloading " + name_of(download) + "…", GTK_MESSAGE_INFO, false);
  return TRUE;
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer) {
  if (DownloadRow* row = row_of(download, false)) {
    int percent = int(std::lround(webkit_download_get_estimated_progress(download) * 100));
    row->show("Downloading " + name_of(download) + "… " + std::to_string(percent) + "%",
              GTK_MESSAGE_INFO, false);
  }
}

void on_finished(WebKitDownload* download, gpointer) {
  // A failed download has already reported its error.
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
  const char* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey));
  if (path && can_run_programs(path)) log::download_kept_from_opening(content_type_of(path));
  if (DownloadRow* row = row_of(download, true)) {
    row->show(name_of(download) + " saved to " + downloads_folder(), GTK_MESSAGE_INFO, true,
              path ? path : "");
  }
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  // Already reported when no file could be reserved.
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  // What arrived is no file to open: the reserved name is free again.
  if (const char* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey)))
    g_unlink(path);
  log::download_failed(error->message);
  if (DownloadRow* row = row_of(download, true)) {
    row->show("Download of " + name_of(download) + " failed: " + error->message, GTK_MESSAGE_ERROR,
              true);
  }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void add_download_bar(GtkOverlay* overlay, WebKitWebView* webview, Application& application) {
  // The web view owns the bar's state: downloads still running after the window is gone find
  // either the bar or nothing.
  g_object_set_data_full(G_OBJECT(webview), kBarKey, new DownloadBar(overlay, application),
                         [](gpointer bar) { delete static_cast<DownloadBar*>(bar); });
}

}  // namespace skiff::gtk
