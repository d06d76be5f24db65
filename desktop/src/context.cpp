#include "context.hpp"

#include "assets/default_icon.hpp"
#include "build_config.hpp"
#include "skiff/core/fatal.hpp"

namespace corvanta {

std::unique_ptr<AppContext> build_context() {
  auto settings = build_settings(CORVANTA_ERP_URL, CORVANTA_VERSION_TEXT);
  if (!settings) skiff::fatal_stop(settings.error());
  return std::make_unique<AppContext>(AppContext{
      std::move(settings->settings),
      std::move(settings->package),
      access::build_access_table(),
      &assets::embedded_store(),
      assets::default_window_icon(),
  });
}

}  // namespace corvanta
