#include "skiff/gtk/certificate_choice.hpp"

#include <utility>

namespace skiff::gtk {

namespace {

constexpr int kFromFile = 1;

// A question whose answer is a secret typed in (a file's password, a token's PIN).
struct SecretQuestion {
  std::function<void(std::optional<std::string>)> answered;
  GtkEntry* entry;
  bool done = false;

  void answer(std::optional<std::string> secret) {
    if (done) return;
    done = true;
    answered(std::move(secret));
  }
  ~SecretQuestion() { answer(std::nullopt); }
};

void on_secret_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* question = static_cast<SecretQuestion*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    question->answer(std::string(gtk_entry_get_text(question->entry)));
  } else {
    question->answer(std::nullopt);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ask_secret(GtkWindow* parent, const std::string& question, const std::string& hint,
                const char* button, std::function<void(std::optional<std::string>)> answered) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  if (!hint.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", hint.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, button,
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
                    entry);
  gtk_widget_show(entry);
  gtk_widget_grab_focus(entry);

  auto* pending = new SecretQuestion{std::move(answered), GTK_ENTRY(entry)};
  g_object_set_data_full(G_OBJECT(dialog), "skiff-secret-question", pending,
                         [](gpointer data) { delete static_cast<SecretQuestion*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_secret_response), pending);
  gtk_widget_show(dialog);
}

struct Choice {
  std::vector<OfferedCertificate> offered;
  std::function<void(GTlsCertificate*)> chosen;
  GtkDialog* dialog;
  GtkListBox* list;
  GtkLabel* problem;
  bool done = false;

  void answer(GTlsCertificate* certificate) {
    if (done) return;
    done = true;
    chosen(certificate);
  }
  void finish(GTlsCertificate* certificate) {
    answer(certificate);
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }
  void tell(const std::string& text) {
    gtk_label_set_text(problem, text.c_str());
    gtk_widget_show(GTK_WIDGET(problem));
  }
  ~Choice() { answer(nullptr); }
};

std::string base_name(const std::string& path) {
  GText name(g_path_get_basename(path.c_str()));
  return name.get();
}

// Opens the PKCS #12 file with `password` (first without one); asks for it while it is wrong.
void open_certificate_file(Choice* choice, const std::string& path, GBytesRef contents,
                           std::optional<std::string> password, bool retry) {
  GErrorHolder error;
  gsize size = 0;
  auto* data = static_cast<const guint8*>(g_bytes_get_data(contents.get(), &size));
  auto certificate = adopt(g_tls_certificate_new_from_pkcs12(
      data, size, password ? password->c_str() : nullptr, error.out()));
  if (certificate) {
    choice->finish(certificate.get());
    return;
  }
  bool wants_password =
      g_error_matches(*error.out(), G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD);
  if (!wants_password) {
    choice->tell(base_name(path) + " could not be opened as a certificate: " + error.message());
    return;
  }
  auto shared = std::make_shared<GBytesRef>(std::move(contents));
  ask_secret(GTK_WINDOW(choice->dialog), "Password of " + base_name(path),
             retry ? "The password is not right." : "", "_Open",
             [choice, path, shared](std::optional<std::string> typed) {
               if (!typed) return;
               open_certificate_file(choice, path, std::move(*shared), std::move(typed), true);
             });
}

void on_file_chosen(GtkDialog* files, gint response, gpointer data) {
  auto* choice = static_cast<Choice*>(data);
  GText path(response == GTK_RESPONSE_ACCEPT
                 ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(files))
                 : nullptr);
  gtk_widget_destroy(GTK_WIDGET(files));
  if (!path) return;
  GErrorHolder error;
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.get(), &contents, &size, error.out())) {
    choice->tell(error.message());
    return;
  }
  open_certificate_file(choice, path.get(), GBytesRef(g_bytes_new_take(contents, size)),
                        std::nullopt, false);
}

void choose_file(Choice* choice) {
  GtkWidget* files = gtk_file_chooser_dialog_new(
      "Choose a certificate file", GTK_WINDOW(choice->dialog), GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  // Return on a typed path opens it.
  gtk_dialog_set_default_response(GTK_DIALOG(files), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(files), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(files), TRUE);
  GtkFileFilter* pkcs12 = gtk_file_filter_new();
  gtk_file_filter_set_name(pkcs12, "Certificate files (PKCS #12)");
  gtk_file_filter_add_pattern(pkcs12, "*.[pP]12");
  gtk_file_filter_add_pattern(pkcs12, "*.[pP][fF][xX]");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(files), pkcs12);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(files), all);
  g_signal_connect(files, "response", G_CALLBACK(on_file_chosen), choice);
  gtk_widget_show(files);
}

void on_choice_response(GtkDialog*, gint response, gpointer data) {
  auto* choice = static_cast<Choice*>(data);
  if (response == kFromFile) {
    choose_file(choice);
    return;
  }
  GtkListBoxRow* row = gtk_list_box_get_selected_row(choice->list);
  if (response == GTK_RESPONSE_ACCEPT && row) {
    choice->finish(choice->offered.at(gtk_list_box_row_get_index(row)).certificate.get());
  } else {
    choice->finish(nullptr);
  }
}

void on_row_selected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto* choice = static_cast<Choice*>(data);
  gtk_dialog_set_response_sensitive(choice->dialog, GTK_RESPONSE_ACCEPT, row != nullptr);
}

GtkWidget* row_label(const OfferedCertificate& offered) {
  std::string text = offered.name + "\nissued by " + offered.issuer + ", on " + offered.token;
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

}  // namespace

GtkWidget* ask_client_certificate(GtkWindow* parent, const std::string& host,
                                  std::vector<OfferedCertificate> offered,
                                  std::function<void(GTlsCertificate*)> chosen) {
  std::string question = host + " asks for a certificate that identifies you";
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      offered.empty() ? "No smart card or token holds one. Choose a certificate file, or "
                        "continue without a certificate."
                      : "Choose one of your certificates, or a certificate file.");
  gtk_window_set_title(GTK_WINDOW(dialog), question.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Continue _Without", GTK_RESPONSE_REJECT,
                         "From a _File…", kFromFile, "_Use Certificate", GTK_RESPONSE_ACCEPT,
                         nullptr);

  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget* list = gtk_list_box_new();
  for (const auto& certificate : offered)
    gtk_container_add(GTK_CONTAINER(list), row_label(certificate));
  gtk_container_add(GTK_CONTAINER(area), list);
  GtkWidget* problem = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(problem), TRUE);
  gtk_container_add(GTK_CONTAINER(area), problem);
  if (!offered.empty()) gtk_widget_show_all(list);

  auto* choice = new Choice{std::move(offered), std::move(chosen), GTK_DIALOG(dialog),
                            GTK_LIST_BOX(list), GTK_LABEL(problem)};
  g_object_set_data_full(G_OBJECT(dialog), "skiff-certificate-choice", choice,
                         [](gpointer data) { delete static_cast<Choice*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_choice_response), choice);
  g_signal_connect(list, "row-selected", G_CALLBACK(on_row_selected), choice);
  if (GtkListBoxRow* first = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0)) {
    gtk_list_box_select_row(GTK_LIST_BOX(list), first);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  } else {
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kFromFile);
  }
  gtk_widget_show(dialog);
  return dialog;
}

void ask_certificate_pin(GtkWindow* parent, GTlsPasswordFlags flags,
                         std::function<void(std::optional<std::string>)> answered) {
  std::string hint;
  if (flags & G_TLS_PASSWORD_RETRY) hint = "The PIN is not right. ";
  if (flags & G_TLS_PASSWORD_FINAL_TRY) hint += "One more wrong PIN locks the token.";
  ask_secret(parent, "PIN of the token that holds your certificate", hint, "_Unlock",
             std::move(answered));
}

}  // namespace skiff::gtk
