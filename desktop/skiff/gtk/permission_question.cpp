#include "skiff/gtk/permission_question.hpp"

#include <utility>

namespace skiff::gtk {

namespace {

struct PendingQuestion {
  std::function<void(std::optional<Answer>)> answered;
  bool done = false;

  void answer(std::optional<Answer> answer) {
    if (done) return;
    done = true;
    answered(answer);
  }
  // A dialog destroyed without a response (its parent went) answers nothing.
  ~PendingQuestion() { answer(std::nullopt); }
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* question = static_cast<PendingQuestion*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    question->answer(Answer::allow);
  } else if (response == GTK_RESPONSE_REJECT) {
    question->answer(Answer::block);
  } else {
    question->answer(std::nullopt);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void forget(gpointer data) {
  delete static_cast<PendingQuestion*>(data);
}

// Room for the site in the dialog's widest line: the dialog's icon and margins take the rest.
constexpr std::size_t kMaxSiteCharacters = 48;
constexpr std::size_t kMinSiteCharacters = 12;
constexpr int kDialogFramePixels = 160;

// The site elided so that, in the dialog's font, it fits the parent's width.
std::string fitting_site(GtkWidget* dialog, GtkWindow* parent, const std::string& site) {
  std::string shown = elide_site(site, kMaxSiteCharacters);
  if (!parent) return shown;
  int room = gtk_widget_get_allocated_width(GTK_WIDGET(parent)) - kDialogFramePixels;
  for (std::size_t characters = kMaxSiteCharacters; characters > kMinSiteCharacters; --characters) {
    shown = elide_site(site, characters);
    PangoLayout* layout = gtk_widget_create_pango_layout(dialog, shown.c_str());
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    if (width <= room) break;
  }
  return shown;
}

}  // namespace

std::string elide_site(const std::string& site, std::size_t max_characters) {
  auto length = std::size_t(g_utf8_strlen(site.c_str(), gssize(site.size())));
  if (length <= max_characters || max_characters == 0) return site;
  const char* end = g_utf8_offset_to_pointer(site.c_str(), glong(length - (max_characters - 1)));
  return "…" + std::string(end);
}

void ask_permission(GtkWindow* parent, const std::string& site, const std::string& wish, bool kept,
                    std::function<void(std::optional<Answer>)> answered) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, nullptr);
  std::string question = fitting_site(dialog, parent, site) + " wants to " + wish;
  g_object_set(dialog, "text", question.c_str(), nullptr);
  if (kept) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             "Your answer is kept for this site.");
  }
  // The title names the site too: the window list shows who asks.
  gtk_window_set_title(GTK_WINDOW(dialog), question.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Enter is no accidental grant.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);

  // The dialog's data owns the question from here.
  auto* pending = new PendingQuestion{std::move(answered)};
  g_object_set_data_full(G_OBJECT(dialog), "skiff-permission-question", pending, forget);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_widget_show(dialog);
}

}  // namespace skiff::gtk
