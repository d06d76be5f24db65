#include "skiff/gtk/permission_question.hpp"

#include <algorithm>
#include <utility>
#include <vector>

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

// The dialog's icon and margins take this much of its width; the text has the rest.
constexpr int kDialogFramePixels = 200;
constexpr std::size_t kMaxSiteCharacters = 48;
constexpr std::size_t kMinSiteCharacters = 12;

int text_room(GtkWindow* parent) {
  return gtk_widget_get_allocated_width(GTK_WIDGET(parent)) - kDialogFramePixels;
}

// The dialog's labels, its question first.
std::vector<GtkLabel*> labels_of(GtkWidget* dialog) {
  std::vector<GtkLabel*> labels;
  GList* children = gtk_container_get_children(
      GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_LABEL(child->data)) labels.push_back(GTK_LABEL(child->data));
  }
  g_list_free(children);
  return labels;
}

int pixel_width(GtkLabel* label, const std::string& text) {
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(label), text.c_str());
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

// The site elided so that, in the question's font, it fits the parent's width.
std::string fitting_site(GtkLabel* question, GtkWindow* parent, const std::string& site) {
  std::string shown = elide_site(site, kMaxSiteCharacters);
  if (!parent || !question) return shown;
  for (std::size_t characters = kMaxSiteCharacters;
       characters > kMinSiteCharacters && pixel_width(question, shown) > text_room(parent);) {
    shown = elide_site(site, --characters);
  }
  return shown;
}

// The dialog's texts wrap within the parent's width, so the dialog is never wider.
void wrap_within(const std::vector<GtkLabel*>& labels, GtkWindow* parent) {
  if (!parent) return;
  for (GtkLabel* label : labels) {
    PangoFontMetrics* metrics = pango_context_get_metrics(
        gtk_widget_get_pango_context(GTK_WIDGET(label)), nullptr, nullptr);
    // The widest characters, so that a line of them still fits.
    int character = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                             pango_font_metrics_get_approximate_digit_width(metrics)) /
                    PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    if (character > 0)
      gtk_label_set_max_width_chars(label, std::max(1, text_room(parent) / character));
  }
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
  auto labels = labels_of(dialog);
  std::string question =
      fitting_site(labels.empty() ? nullptr : labels.front(), parent, site) + " wants to " + wish;
  g_object_set(dialog, "text", question.c_str(), nullptr);
  wrap_within(labels, parent);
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
