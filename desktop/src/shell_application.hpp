#pragma once
// The application as the shell sees it: the context, the admission check and the transports
// behind the web view's schemes and channel, and the local origin.
#include <memory>

#include "context.hpp"
#include "skiff/core/application.hpp"

namespace corvanta {

std::unique_ptr<skiff::Application> make_shell_application(std::unique_ptr<AppContext> context);

}  // namespace corvanta
