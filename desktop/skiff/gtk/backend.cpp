#include "skiff/core/backend.hpp"

namespace skiff {

namespace {
class UnbuiltBackend final : public Backend {
 public:
  std::variant<int, ShellError> run(Runtime&) override {
    return ShellError{"the platform shell is not built yet"};
  }
};
}  // namespace

std::unique_ptr<Backend> make_platform_backend() { return std::make_unique<UnbuiltBackend>(); }

}  // namespace skiff
