#pragma once
// The application as the shell sees it: the context, the policy for the page calls the shell
// decodes, and the local origin.
#include <memory>

#include "context.hpp"
#include "skiff/core/application.hpp"
#include "skiff/core/custom_scheme.hpp"

namespace corvanta {

// `pages`: the platform whose page path the web view uses; the program's own platform, or the
// Windows one for the test server that stands in for WebView2's interception.
std::unique_ptr<skiff::Application> make_shell_application(
    std::unique_ptr<AppContext> context,
    const skiff::PagePlatform& pages = skiff::platform_pages());

}  // namespace corvanta
