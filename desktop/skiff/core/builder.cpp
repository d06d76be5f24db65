#include "skiff/core/builder.hpp"

#include <cstdlib>

#include "skiff/core/log/session.hpp"
#include "skiff/core/plugins/builtin.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/core/z85.hpp"

namespace skiff {

Builder::Builder(const CommandNamesOf& listed_commands) : invoke_key_(make_invoke_key()) {
  for (auto& plugin : builtin_plugins(listed_commands)) plugins_.add(std::move(plugin));
}

Builder& Builder::plugin(std::shared_ptr<Plugin> plugin) {
  plugins_.add(std::move(plugin));
  return *this;
}

std::string Builder::run(std::unique_ptr<Application> application) {
  // The application and the runtime live until the process exits inside the loop; nothing is
  // released at exit.
  auto* runtime = new Runtime(invoke_key_, plugins_, *application.release());
  log::begin_session(runtime->application().app_info());
  runtime->application().attach(*runtime);
  for (const auto& plugin : plugins_.all()) plugin->setup(*runtime);

  auto backend = make_platform_backend();
  auto outcome = backend->run(*runtime);
  if (!outcome) return std::move(outcome).error();
  log::end_session(*outcome);
  std::exit(*outcome);
}

}  // namespace skiff
