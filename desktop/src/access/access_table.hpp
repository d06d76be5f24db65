#pragma once
// The access table: which commands pages may call, from which windows and origins. Built once
// with the application context, read-only afterwards apart from its scope caches, which fill
// on first use under the table's lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/origin.hpp"
#include "skiff/core/glob.hpp"
#include "skiff/core/plugin.hpp"

namespace corvanta::access {

struct LocalContext {};
struct RemoteContext {
  std::string pattern;
  skiff::Glob compiled;  // matched against the whole origin URL
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

// One admission rule of a command: where a call of it may come from.
struct ResolvedEntry {
  std::optional<std::uint64_t> scope_id;
  std::vector<skiff::Glob> windows;
  std::vector<skiff::Glob> webviews;
  ExecutionContext context;
};

// A scope's values; their meaning belongs to the plug-in.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

using EntryMap = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

// The entries that admitted one call (pointers into the table, which outlives every call).
using AdmittedEntries = std::vector<const ResolvedEntry*>;

class AccessTable {
 public:
  AccessTable(EntryMap allowed, EntryMap denied, std::map<std::uint64_t, Scope> command_scopes,
              std::map<std::string, Scope, std::less<>> global_scopes, bool has_app_acl);

  // The entries admitting `command` from this window, web view and origin; nothing when a
  // denied entry matches or no allowed entry does.
  std::optional<AdmittedEntries> lookup(std::string_view command, std::string_view window,
                                        std::string_view webview, const Origin& origin) const;

  // Whether the application declared an access list for its own commands.
  bool has_app_acl() const { return has_app_acl_; }

  // The global scope of a plug-in (empty lists when it has none).
  std::shared_ptr<const skiff::ScopeValues> global_scope(std::string_view plugin) const;

  // The scopes handed to a plug-in with an admitted call: the command scopes named by the
  // entries and the plug-in's global scope.
  std::shared_ptr<const skiff::CallScopes> call_scopes(std::string_view plugin,
                                                       const AdmittedEntries& entries) const;

  const EntryMap& allowed() const { return allowed_; }
  const EntryMap& denied() const { return denied_; }
  const std::map<std::uint64_t, Scope>& command_scopes() const { return command_scopes_; }
  const std::map<std::string, Scope, std::less<>>& global_scopes() const { return global_scopes_; }

 private:
  struct Caches {
    std::map<std::uint64_t, std::shared_ptr<const skiff::ScopeValues>> command;
    std::map<std::string, std::shared_ptr<const skiff::ScopeValues>, std::less<>> global;
    // The scopes of calls whose entries name no command scope, per plug-in.
    std::map<std::string, std::shared_ptr<const skiff::CallScopes>, std::less<>> unscoped_calls;
  };

  std::shared_ptr<const skiff::ScopeValues> global_scope_locked(std::string_view plugin) const;

  EntryMap allowed_;
  EntryMap denied_;
  std::map<std::uint64_t, Scope> command_scopes_;
  std::map<std::string, Scope, std::less<>> global_scopes_;
  bool has_app_acl_ = false;
  // The table moves into the application context, so its lock lives behind a pointer.
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  std::unique_ptr<Caches> caches_ = std::make_unique<Caches>();
};

// The table of this program: the 94 allowed commands, local origin, window "main" only, and
// the link opener's global URL scope.
AccessTable build_access_table();

}  // namespace corvanta::access
