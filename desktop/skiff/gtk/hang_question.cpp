#include "skiff/gtk/hang_question.hpp"

#include <utility>

namespace skiff::gtk {

namespace {

constexpr gint kReload = 1;
constexpr char kExplanation[] =
    "The page is busy and does not answer. Wait for it, or reload it: what was typed into it "
    "since it stopped answering is then lost.";

}  // namespace

void HangQuestion::ask(GtkWindow* parent, const std::string& question,
                       std::function<void(bool)> answered) {
  close();
  answered_ = std::move(answered);
  dialog_ = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s", kExplanation);
  gtk_window_set_title(GTK_WINDOW(dialog_), question.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), "_Wait", GTK_RESPONSE_CANCEL, "_Reload page", kReload,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
  // A parent that goes takes the dialog with it: nothing is left to close or answer.
  g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
  gtk_widget_show(dialog_);
}

void HangQuestion::close() {
  if (!dialog_) return;
  g_signal_handlers_disconnect_by_data(dialog_, this);
  gtk_widget_destroy(std::exchange(dialog_, nullptr));
}

void HangQuestion::on_response(GtkDialog*, gint response, gpointer data) {
  auto* question = static_cast<HangQuestion*>(data);
  auto answered = std::move(question->answered_);
  question->close();
  if (answered) answered(response == kReload);
}

}  // namespace skiff::gtk
