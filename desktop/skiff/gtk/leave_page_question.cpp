#include "skiff/gtk/leave_page_question.hpp"

#include <utility>

namespace skiff::gtk {

namespace {

// The words of a browser's own question.
constexpr char kQuestion[] = "Leave site?";
constexpr char kWarning[] = "Changes you made may not be saved.";

struct PendingQuestion {
  WebKitScriptDialog* dialog;  // our reference: one the engine answers "Stay" for when dropped
  std::function<void(bool)> answered;

  ~PendingQuestion() { webkit_script_dialog_unref(dialog); }
};

void on_response(GtkDialog* message, gint response, gpointer data) {
  auto* question = static_cast<PendingQuestion*>(data);
  bool leave = response == GTK_RESPONSE_ACCEPT;
  question->answered(leave);
  webkit_script_dialog_confirm_set_confirmed(question->dialog, leave);
  webkit_script_dialog_close(question->dialog);
  gtk_widget_destroy(GTK_WIDGET(message));
}

void forget(gpointer data) {
  delete static_cast<PendingQuestion*>(data);
}

}  // namespace

void ask_leave_page(GtkWindow* parent, WebKitScriptDialog* dialog,
                    std::function<void(bool leave)> answered) {
  GtkWidget* message = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", kQuestion);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s", kWarning);
  gtk_window_set_title(GTK_WINDOW(message), kQuestion);
  gtk_dialog_add_buttons(GTK_DIALOG(message), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(message), GTK_RESPONSE_CANCEL);

  // The message dialog's data owns the question from here; closing it without a button (Esc,
  // the window manager) answers "Stay".
  auto* question = new PendingQuestion{webkit_script_dialog_ref(dialog), std::move(answered)};
  g_object_set_data_full(G_OBJECT(message), "skiff-leave-page-question", question, forget);
  g_signal_connect(message, "response", G_CALLBACK(on_response), question);
  gtk_widget_show(message);
}

}  // namespace skiff::gtk
