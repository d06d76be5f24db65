#include "skiff/core/page_close.hpp"

namespace skiff {

PageClose::Next PageClose::requested() {
  if (asking_) return Next::close_window;
  asking_ = true;
  return Next::ask_page;
}

void PageClose::question_shown() {
  if (asking_) question_showing_ = true;
}

void PageClose::answered(bool leave) {
  if (!question_showing_) return;
  question_showing_ = false;
  if (!leave) asking_ = false;
}

bool PageClose::overdue() const {
  return asking_ && !question_showing_;
}

bool PageClose::page_closed() {
  question_showing_ = false;
  bool asked = asking_;
  asking_ = false;
  return asked;
}

}  // namespace skiff
