#include "opener/scope.hpp"

#include <algorithm>
#include <utility>

namespace corvanta::opener {

namespace {

// Windows paths may use either separator; path patterns and paths are compared with "/" only,
// so that "*" stays within one component whichever separator a text uses.
std::string path_text_for_matching(std::string_view text) {
  std::string out(text);
#ifdef _WIN32
  std::replace(out.begin(), out.end(), '\\', '/');
#endif
  return out;
}

// The member's text when the value is an object whose member `key` is a text.
const std::string* text_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto member = value.find(key);
  return member != value.end() && member->is_string() ? member->get_ptr<const std::string*>()
                                                      : nullptr;
}

skiff::Result<ProgramRule> decode_program_rule(const nlohmann::json& entry) {
  auto app = entry.find("app");
  if (app == entry.end() || app->is_null()) return ProgramRule{};
  if (app->is_boolean()) {
    return ProgramRule{app->get<bool>() ? ProgramRule::Kind::any_program
                                        : ProgramRule::Kind::no_call};
  }
  if (app->is_string())
    return ProgramRule{ProgramRule::Kind::named_program, app->get<std::string>()};
  return skiff::Failure{"the \"app\" value " + app->dump() +
                        " of an opener scope entry matches no program rule: expected true, false "
                        "or the program's name"};
}

}  // namespace

bool ProgramRule::admits(const std::optional<std::string>& with) const {
  switch (kind) {
    case Kind::without_program:
      return !with;
    case Kind::any_program:
      return true;
    case Kind::no_call:
      return false;
    case Kind::named_program:
      return with && *with == program;
  }
  return false;
}

skiff::Result<ScopeEntry> decode_entry(const nlohmann::json& value) {
  ScopeEntry entry;
  std::string pattern;
  if (const auto* url = text_member(value, "url")) {
    entry.kind = EntryKind::url;
    pattern = *url;
  } else if (const auto* path = text_member(value, "path")) {
    entry.kind = EntryKind::path;
    pattern = path_text_for_matching(*path);
  } else {
    return skiff::Failure{"the opener scope entry " + value.dump() +
                          " matches no entry kind: expected an object with a \"url\" or a "
                          "\"path\" text"};
  }

  auto rule = decode_program_rule(value);
  if (!rule) return skiff::Failure{std::move(rule).error()};
  entry.program = *std::move(rule);

  auto glob = skiff::Glob::compile(pattern);
  if (!glob) return skiff::Failure{std::move(glob).error()};
  entry.pattern = std::move(*glob);
  return entry;
}

skiff::Result<Scope> decode_scope(const skiff::CallScopes& scopes) {
  Scope scope;
  // The command's own entries come first in each list.
  const std::pair<std::vector<ScopeEntry>*, const std::vector<nlohmann::json>*> sources[] = {
      {&scope.allow, &scopes.command.allow},
      {&scope.allow, &scopes.global.allow},
      {&scope.deny, &scopes.command.deny},
      {&scope.deny, &scopes.global.deny},
  };
  for (const auto& [into, values] : sources) {
    for (const auto& value : *values) {
      auto entry = decode_entry(value);
      if (!entry) return skiff::Failure{std::move(entry).error()};
      into->push_back(*std::move(entry));
    }
  }
  return scope;
}

skiff::GlobOptions url_match_options() {
  return {};
}

skiff::GlobOptions path_match_options(const OpenerState& state) {
  return {
#ifdef _WIN32
      .case_sensitive = false,  // Windows file names ignore letter case
#else
      .case_sensitive = true,
#endif
      .require_literal_separator = true,
      // By default hidden names and the ".." component are matched only by a literal dot.
      .require_literal_leading_dot = state.require_literal_leading_dot.value_or(true),
  };
}

bool admits(const Scope& scope, EntryKind kind, std::string_view target,
            const std::optional<std::string>& with, const skiff::GlobOptions& options) {
  const std::string text =
      kind == EntryKind::path ? path_text_for_matching(target) : std::string(target);
  auto any_match = [&](const std::vector<ScopeEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [&](const ScopeEntry& entry) {
      return entry.kind == kind && entry.pattern.matches(text, options) &&
             entry.program.admits(with);
    });
  };
  if (any_match(scope.deny)) return false;
  return any_match(scope.allow);
}

}  // namespace corvanta::opener
