#pragma once
// Closing a window whose page is asked first, as a browser asks before it closes a tab: the
// backend asks its engine to close the page, which runs the page's beforeunload handlers and may
// put the leave-page question to the user, and reports what follows. This says when the window
// goes. One per window, on the window thread.
//
// The window can always be closed: a second close while the page is being asked closes at once,
// so that neither a page nor an engine that never answers can keep it open.
namespace skiff {

class PageClose {
 public:
  enum class Next {
    ask_page,      // ask the engine to close the page, and wait for it
    close_window,  // close the window now, without asking
  };

  // The user asked to close the window, and no close-requested listener kept it.
  Next requested();
  // Whether the page is being asked to close now.
  bool asking() const { return asking_; }
  // The engine put the leave-page question to the user.
  void question_shown();
  // The user answered the question: "Leave" is followed by the page closing, "Stay" keeps the
  // window, and the next close asks again. An answer to any other dialog changes nothing.
  void answered(bool leave);
  // The engine's answer is overdue: whether to close the window now, which it does while the
  // page is being asked and no question is showing.
  bool overdue() const;
  // The page closed. Whether it went because the window asked it to (the window goes with it)
  // rather than by itself (a page's window.close(), which removes only the web view).
  bool page_closed();

 private:
  bool asking_ = false;
  bool question_showing_ = false;
};

}  // namespace skiff
