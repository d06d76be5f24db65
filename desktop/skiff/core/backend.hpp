#pragma once
// A platform backend: the event loop, the windows and the web views of one platform.
#include <memory>

#include "skiff/core/result.hpp"
#include "skiff/core/runtime.hpp"

namespace skiff {

class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the event loop on the calling thread (refused on any other than the main thread),
  // creates the windows once the loop runs, and returns the loop's exit code when it stops.
  // Fails only when the shell fails before its loop starts.
  virtual Result<int> run(Runtime& runtime) = 0;
};

// Defined by the backend linked into the program.
std::unique_ptr<Backend> make_platform_backend();

}  // namespace skiff
