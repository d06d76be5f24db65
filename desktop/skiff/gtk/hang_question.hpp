#pragma once
// The question about a page that does not respond, in a dialog modal for the window: "Wait"
// (the default, also Esc and the window manager's close) or "Reload page".
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace skiff::gtk {

class HangQuestion {
 public:
  HangQuestion() = default;
  HangQuestion(const HangQuestion&) = delete;
  HangQuestion& operator=(const HangQuestion&) = delete;
  ~HangQuestion() { close(); }

  // Shows `question` over `parent`; `answered` (true: reload) is called once, unless the
  // question is closed first.
  void ask(GtkWindow* parent, const std::string& question, std::function<void(bool)> answered);
  // Takes the question away unanswered (the page responds again).
  void close();

 private:
  static void on_response(GtkDialog* dialog, gint response, gpointer data);

  GtkWidget* dialog_ = nullptr;
  std::function<void(bool)> answered_;
};

}  // namespace skiff::gtk
