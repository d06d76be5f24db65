#include "access/access_table.hpp"

#include <algorithm>

#include "access/allowed_commands.hpp"
#include "skiff/core/fatal.hpp"

namespace corvanta::access {

namespace {

bool context_matches(const ExecutionContext& context, const Origin& origin) {
  if (std::holds_alternative<LocalContext>(context)) return origin.kind == OriginKind::local;
  return origin.kind == OriginKind::remote &&
         std::get<RemoteContext>(context).compiled.matches(origin.url.serialize());
}

bool any_matches(const std::vector<skiff::Glob>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const skiff::Glob& pattern) { return pattern.matches(label); });
}

std::shared_ptr<const skiff::ScopeValues> to_values(const Scope& scope) {
  return std::make_shared<const skiff::ScopeValues>(skiff::ScopeValues{scope.allow, scope.deny});
}

void append(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

AccessTable::AccessTable(EntryMap allowed, EntryMap denied,
                         std::map<std::uint64_t, Scope> command_scopes,
                         std::map<std::string, Scope, std::less<>> global_scopes, bool has_app_acl)
    : allowed_(std::move(allowed)),
      denied_(std::move(denied)),
      command_scopes_(std::move(command_scopes)),
      global_scopes_(std::move(global_scopes)),
      has_app_acl_(has_app_acl) {}

std::optional<AdmittedEntries> AccessTable::lookup(std::string_view command,
                                                   std::string_view window,
                                                   std::string_view webview,
                                                   const Origin& origin) const {
  std::lock_guard lock(*mutex_);
  if (auto denied = denied_.find(command); denied != denied_.end()) {
    for (const auto& entry : denied->second) {
      if (context_matches(entry.context, origin)) return std::nullopt;
    }
  }
  auto allowed = allowed_.find(command);
  if (allowed == allowed_.end()) return std::nullopt;
  AdmittedEntries admitted;
  for (const auto& entry : allowed->second) {
    if (!context_matches(entry.context, origin)) continue;
    if (any_matches(entry.webviews, webview) || any_matches(entry.windows, window))
      admitted.push_back(&entry);
  }
  if (admitted.empty()) return std::nullopt;
  return admitted;
}

std::shared_ptr<const skiff::ScopeValues> AccessTable::global_scope(std::string_view plugin) const {
  std::lock_guard lock(*mutex_);
  return global_scope_locked(plugin);
}

std::shared_ptr<const skiff::ScopeValues> AccessTable::global_scope_locked(
    std::string_view plugin) const {
  if (auto cached = caches_->global.find(plugin); cached != caches_->global.end())
    return cached->second;
  auto scope = global_scopes_.find(plugin);
  auto values = scope == global_scopes_.end() ? std::make_shared<const skiff::ScopeValues>()
                                              : to_values(scope->second);
  caches_->global.emplace(std::string(plugin), values);
  return values;
}

std::shared_ptr<const skiff::CallScopes> AccessTable::call_scopes(
    std::string_view plugin, const AdmittedEntries& entries) const {
  std::lock_guard lock(*mutex_);
  const bool unscoped = std::none_of(entries.begin(), entries.end(), [](const ResolvedEntry* e) {
    return e->scope_id.has_value();
  });
  if (unscoped) {
    if (auto cached = caches_->unscoped_calls.find(plugin); cached != caches_->unscoped_calls.end())
      return cached->second;
  }

  skiff::CallScopes scopes;
  scopes.global = *global_scope_locked(plugin);
  for (const ResolvedEntry* entry : entries) {
    if (!entry->scope_id) continue;
    auto cached = caches_->command.find(*entry->scope_id);
    if (cached == caches_->command.end()) {
      auto scope = command_scopes_.find(*entry->scope_id);
      if (scope == command_scopes_.end()) continue;
      cached = caches_->command.emplace(*entry->scope_id, to_values(scope->second)).first;
    }
    append(scopes.command.allow, cached->second->allow);
    append(scopes.command.deny, cached->second->deny);
  }

  auto shared = std::make_shared<const skiff::CallScopes>(std::move(scopes));
  if (unscoped) caches_->unscoped_calls.emplace(std::string(plugin), shared);
  return shared;
}

AccessTable build_access_table() {
  auto main_window = skiff::Glob::compile("main");
  if (!main_window) skiff::fatal_stop("invalid window pattern \"main\": " + main_window.error());

  EntryMap allowed;
  for (const auto& group : allowed_plugin_commands()) {
    for (std::string_view command : group.commands) {
      std::vector<ResolvedEntry> entries;
      entries.push_back(ResolvedEntry{std::nullopt, {*main_window}, {}, LocalContext{}});
      allowed.emplace("plugin:" + std::string(group.plugin) + "|" + std::string(command),
                      std::move(entries));
    }
  }

  std::map<std::string, Scope, std::less<>> global_scopes;
  Scope opener;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"})
    opener.allow.push_back(nlohmann::json::object({{"url", url}}));
  global_scopes.emplace("opener", std::move(opener));

  return AccessTable(std::move(allowed), {}, {}, std::move(global_scopes), false);
}

}  // namespace corvanta::access
