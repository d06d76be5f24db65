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

ShellError Builder::run(std::unique_ptr<Application> application) {
  // The application and the runtime live until the process exits inside the loop; nothing is
  // released at exit.
  auto* runtime = new Runtime(invoke_key_, plugins_, *application.release());
  log::begin_session(runtime->application().app_info());
  runtime->application().attach(*runtime);
  for (const auto& plugin : plugins_.all()) plugin->setup(*runtime);

  auto backend = make_platform_backend();
  auto outcome = backend->run(*runtime);
  if (auto* code = std::get_if<int>(&outcome)) {
    log::end_session(*code);
    std::exit(*code);
  }
  return std::get<ShellError>(outcome);
}

}  // namespace skiff
