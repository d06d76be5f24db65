// When a window whose page is asked first goes: each case is what happens in order, and what the
// close says at each step that asks it something.
#include "skiff/core/page_close.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skiff {
namespace {

// "close": the user closes (answer "ask" or "close now"); "question", "stay", "leave": the
// leave-page question shows and is answered; "overdue": the engine's answer is late (answer
// "close now" or "wait"); "page closed": the engine closed the page (answer "window goes" or
// "web view only").
std::vector<std::string> play(const std::vector<std::string>& steps) {
  PageClose close;
  std::vector<std::string> answers;
  for (const std::string& step : steps) {
    if (step == "close") {
      answers.push_back(close.requested() == PageClose::Next::ask_page ? "ask" : "close now");
    } else if (step == "question") {
      close.question_shown();
    } else if (step == "stay" || step == "leave") {
      close.answered(step == "leave");
    } else if (step == "overdue") {
      answers.push_back(close.overdue() ? "close now" : "wait");
    } else if (step == "page closed") {
      answers.push_back(close.page_closed() ? "window goes" : "web view only");
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
  }
  return answers;
}

struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> answers;
};

TEST(PageClose, DecidesWhenTheWindowGoes) {
  const Case cases[] = {
      {"a page without a handler closes when asked",
       {"close", "page closed"},
       {"ask", "window goes"}},
      {"leave closes the window",
       {"close", "question", "overdue", "leave", "page closed"},
       {"ask", "wait", "window goes"}},
      {"stay keeps it, and the next close asks again",
       {"close", "question", "stay", "overdue", "close", "question", "leave", "page closed"},
       {"ask", "wait", "ask", "window goes"}},
      {"after stay, the page's own window.close() removes only the web view",
       {"close", "question", "stay", "page closed"},
       {"ask", "web view only"}},
      {"the page's own window.close() with no close asked", {"page closed"}, {"web view only"}},
      {"no answer and no question: the window goes", {"close", "overdue"}, {"ask", "close now"}},
      {"no answer after leave: the window goes",
       {"close", "question", "leave", "overdue"},
       {"ask", "close now"}},
      {"a second close while asking closes at once", {"close", "close"}, {"ask", "close now"}},
      {"a second close while the question shows closes at once",
       {"close", "question", "close"},
       {"ask", "close now"}},
      {"a question that no close asked for changes nothing",
       {"question", "stay", "close", "overdue"},
       {"ask", "close now"}},
      {"an answer to a dialog that is not the question changes nothing",
       {"close", "stay", "overdue"},
       {"ask", "close now"}},
      {"nothing is late when nothing was asked", {"overdue"}, {"wait"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(c.steps), c.answers);
  }
}

}  // namespace
}  // namespace skiff
