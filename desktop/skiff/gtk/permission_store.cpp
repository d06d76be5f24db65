#include "skiff/gtk/permission_store.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/url.hpp"

namespace skiff::gtk {

namespace {

constexpr std::string_view kFormatLine = "skiff-permissions 1";
// An unreadable file is kept as "<file>.unreadable", "<file>.unreadable.1", ...
constexpr const char* kAsideSuffix = ".unreadable";
constexpr unsigned kMaxAsideNumber = 100;

constexpr std::array<std::pair<Capability, std::string_view>, 4> kCapabilityNames{{
    {Capability::notifications, "notifications"},
    {Capability::geolocation, "geolocation"},
    {Capability::camera, "camera"},
    {Capability::microphone, "microphone"},
}};

std::string_view name_of(Capability capability) {
  for (const auto& [value, name] : kCapabilityNames) {
    if (value == capability) return name;
  }
  return {};
}

std::optional<Capability> capability_named(std::string_view name) {
  for (const auto& [value, known] : kCapabilityNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

std::optional<Answer> answer_named(std::string_view name) {
  if (name == "allow") return Answer::allow;
  if (name == "block") return Answer::block;
  return std::nullopt;
}

// An origin exactly as Url::origin writes it, of a page on the web or the shell's own.
bool is_origin(std::string_view text) {
  auto url = Url::parse(text);
  return url && !url->host().empty() && url->origin() == text;
}

// Splits off the text before the next space; nothing when there is no space.
std::optional<std::string_view> take_word(std::string_view& text) {
  std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view word = text.substr(0, space);
  text.remove_prefix(space + 1);
  return word;
}

}  // namespace

std::optional<PermissionAnswers> parse_permission_answers(std::string_view text) {
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos || text.substr(0, end) != kFormatLine) return std::nullopt;
  text.remove_prefix(end + 1);
  PermissionAnswers answers;
  while (!text.empty()) {
    end = text.find('\n');
    // Every line ends with a newline: a file cut short is no file.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    auto capability_word = take_word(line);
    auto answer_word = take_word(line);
    if (!capability_word || !answer_word) return std::nullopt;
    auto capability = capability_named(*capability_word);
    auto answer = answer_named(*answer_word);
    if (!capability || !answer || !is_origin(line)) return std::nullopt;
    if (!answers.emplace(std::pair{std::string(line), *capability}, *answer).second)
      return std::nullopt;
  }
  return answers;
}

std::string format_permission_answers(const PermissionAnswers& answers) {
  std::string text(kFormatLine);
  text += '\n';
  for (const auto& [key, answer] : answers) {
    text += name_of(key.second);
    text += answer == Answer::allow ? " allow " : " block ";
    text += key.first + '\n';
  }
  return text;
}

PermissionStore::PermissionStore(std::string path) : path_(std::move(path)) {
  gchar* contents = nullptr;
  gsize length = 0;
  GErrorHolder error;
  if (!g_file_get_contents(path_.c_str(), &contents, &length, error.out())) {
    if (!g_file_test(path_.c_str(), G_FILE_TEST_EXISTS)) return;
    set_aside_unreadable_file(error.message());
    return;
  }
  GText text(contents);
  if (auto answers = parse_permission_answers(std::string_view(text.get(), length))) {
    answers_ = std::move(*answers);
  } else {
    set_aside_unreadable_file("not a file of answers this version knows, or cut short");
  }
}

// The file may hold answers a newer version wrote, or blocks the user still means: it is kept
// under a name of its own, never overwritten by the next answer.
void PermissionStore::set_aside_unreadable_file(const std::string& reason) {
  int link_error = EEXIST;
  for (unsigned n = 0; n <= kMaxAsideNumber && link_error == EEXIST; ++n) {
    std::string aside = path_ + kAsideSuffix + (n == 0 ? "" : "." + std::to_string(n));
    // A link fails rather than replace a file set aside before.
    if (link(path_.c_str(), aside.c_str()) == 0) {
      g_unlink(path_.c_str());
      log::warn("permissions", "the kept answers cannot be read (" + reason +
                                   "); the file is kept as " + aside +
                                   " and every site is asked again");
      return;
    }
    link_error = errno;
  }
  keep_on_disk_ = false;
  log::warn("permissions", "the kept answers cannot be read (" + reason + ") nor set aside (" +
                               g_strerror(link_error) + "); " + path_ +
                               " stays as it is and answers are kept until the program ends");
}

std::optional<Answer> PermissionStore::answer(const std::string& origin,
                                              Capability capability) const {
  auto found = answers_.find({origin, capability});
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

void PermissionStore::remember(const std::string& origin, Capability capability, Answer answer) {
  if (!is_origin(origin)) return;
  answers_[{origin, capability}] = answer;
  if (!keep_on_disk_) return;
  std::string text = format_permission_answers(answers_);
  GErrorHolder error;
  // A new file renamed over the old one, after its data reached the disk.
  if (!g_file_set_contents_full(path_.c_str(), text.data(), gssize(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, error.out())) {
    log::warn("permissions", "the answers cannot be kept: " + error.message());
  }
}

std::vector<std::string> PermissionStore::origins(Capability capability, Answer answer) const {
  std::vector<std::string> found;
  for (const auto& [key, kept] : answers_) {
    if (key.second == capability && kept == answer) found.push_back(key.first);
  }
  return found;
}

}  // namespace skiff::gtk
