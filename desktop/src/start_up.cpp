#include "start_up.hpp"

#include <cstdlib>

#include "context.hpp"
#include "opener/plugin.hpp"
#include "shell_application.hpp"
#include "skiff/core/builder.hpp"
#include "skiff/core/fatal.hpp"
#include "skiff/core/thread.hpp"
#ifdef _WIN32
#include "skiff/core/log/log.hpp"
#include "updates/windows/pending_update.hpp"
#endif

namespace corvanta {

namespace {
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
}  // namespace

void run() {
  skiff::prepare_main_thread();

  skiff::Builder builder;
  builder.plugin(opener::make_plugin());

  // The context is large: it is built on a thread with an 8 MiB stack, never on the main
  // thread, whose stack is 1 MiB.
  std::unique_ptr<AppContext> context;
  auto built = skiff::run_on_new_thread("app-context-builder", kContextThreadStack,
                                        [&context] { context = build_context(); });
  if (!built) skiff::fatal_stop(built.error());

  auto exit_code = builder.run(make_shell_application(std::move(context)));
  if (!exit_code)
    skiff::fatal_stop("error while running the Skiff application: " + exit_code.error());
#ifdef _WIN32
  // The last window has closed: a checked update is installed now.
  corvanta::updates::windows::install_pending_update();
  skiff::log::flush();
#endif
  std::exit(*exit_code);
}

}  // namespace corvanta
