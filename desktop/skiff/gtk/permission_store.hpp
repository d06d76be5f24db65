#pragma once
// The user's answers to pages' permission questions, kept per site (origin) in a small file of
// the profile, so that the next start does not ask again what the user has answered. A file
// that cannot be read as a whole is no answer at all: every question is asked again, and the
// file is set aside (renamed, never deleted) and said so in the log.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiff::gtk {

enum class Capability { notifications, geolocation, camera, microphone };
enum class Answer { allow, block };

using PermissionAnswers = std::map<std::pair<std::string, Capability>, Answer>;

// The file's text: a first line naming the format, then one line per answer,
// "<capability> <allow|block> <origin>". Nothing for a text with any other line, an unknown
// capability or answer, or an origin that is not one as the shell writes it.
std::optional<PermissionAnswers> parse_permission_answers(std::string_view text);
std::string format_permission_answers(const PermissionAnswers& answers);

class PermissionStore {
 public:
  // Reads the answers kept at `path`; no file, or one that does not parse, keeps none. A file
  // that cannot be read is renamed to "<path>.unreadable" (".unreadable.1", ... when taken); one
  // that cannot be renamed either stays untouched and answers are kept for this run only.
  explicit PermissionStore(std::string path);

  std::optional<Answer> answer(const std::string& origin, Capability capability) const;
  // Keeps the answer and rewrites the file atomically (a reader finds the old or the new one).
  // A file that cannot be written keeps the answer for this run only.
  void remember(const std::string& origin, Capability capability, Answer answer);
  // The origins with this answer for this capability.
  std::vector<std::string> origins(Capability capability, Answer answer) const;

 private:
  void set_aside_unreadable_file(const std::string& reason);

  std::string path_;
  PermissionAnswers answers_;
  bool keep_on_disk_ = true;
};

}  // namespace skiff::gtk
