#pragma once
// The opener's scope: which URLs and paths its commands may open, and with which programs.
// The access table hands the entries over as JSON values; a call decodes them once, each read
// first as a URL entry and, failing that, as a path entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "opener/state.hpp"
#include "skiff/core/glob.hpp"
#include "skiff/core/plugin.hpp"
#include "skiff/core/result.hpp"

namespace corvanta::opener {

// Which `with` values (the optional program of open_url and open_path) an entry admits.
struct ProgramRule {
  enum class Kind {
    without_program,  // "app" absent: only calls without `with`
    any_program,      // true: every call
    no_call,          // false: no call at all
    named_program,    // a text: only calls whose `with` is exactly that text
  };
  Kind kind = Kind::without_program;
  std::string program;

  bool admits(const std::optional<std::string>& with) const;
};

enum class EntryKind { url, path };

struct ScopeEntry {
  EntryKind kind = EntryKind::url;
  skiff::Glob pattern;
  ProgramRule program;
};

// The scope of one call; each list holds the command's own entries before the global ones.
struct Scope {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
};

// One entry, or the reason it fits no entry kind, no program rule or no glob pattern.
skiff::Result<ScopeEntry> decode_entry(const nlohmann::json& value);
// Every entry of a call's scopes; the first that does not decode ends with its reason.
skiff::Result<Scope> decode_scope(const skiff::CallScopes& scopes);

// URLs: the whole text, case-sensitively; "*" also matches "/", a leading dot needs no literal.
skiff::GlobOptions url_match_options();
// Paths: "*", "?" and classes stay within one path component.
skiff::GlobOptions path_match_options(const OpenerState& state);

// The check of open_url and open_path over the entries of one kind (the other kind is
// skipped): a matching deny entry that admits `with` refuses; otherwise a matching allow entry
// that admits `with` admits; nothing matching refuses.
bool admits(const Scope& scope, EntryKind kind, std::string_view target,
            const std::optional<std::string>& with, const skiff::GlobOptions& options);

}  // namespace corvanta::opener
