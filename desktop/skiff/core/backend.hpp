#pragma once
// A platform backend: the event loop, the windows and the web views of one platform.
#include <memory>
#include <string>
#include <variant>

#include "skiff/core/runtime.hpp"

namespace skiff {

struct ShellError {
  std::string description;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the event loop on the calling thread (refused on any other than the main thread),
  // creates the windows once the loop runs, and returns the loop's exit code when it stops.
  // Returns an error only when the shell fails before its loop starts.
  virtual std::variant<int, ShellError> run(Runtime& runtime) = 0;
};

// Defined by the backend linked into the program.
std::unique_ptr<Backend> make_platform_backend();

}  // namespace skiff
