#include "skiff/core/plugins/path.hpp"

#include "skiff/core/args.hpp"
#include "skiff/core/plugins/base_directories.hpp"
#include "skiff/core/plugins/command_table.hpp"
#include "skiff/core/plugins/path_ops.hpp"

namespace skiff::plugins {

namespace {

constexpr PathStyle kStyle = kPlatformPathStyle;

Reply answer(PathAnswer result) {
  return result.value ? Reply::success(*result.value) : Reply::failure(result.error);
}

class PathPlugin final : public CommandTablePlugin {
 public:
  PathPlugin() : CommandTablePlugin("path") {
    add("is_absolute", [](Invocation& call) {
      auto path = decode_arg<std::string>(call, "path");
      if (!path) return Reply::failure(path.error());
      return Reply::success(path_is_absolute(kStyle, *path));
    });
    add("normalize", [](Invocation& call) {
      auto path = decode_arg<std::string>(call, "path");
      if (!path) return Reply::failure(path.error());
      return Reply::success(path_normalize(kStyle, *path));
    });
    add("join", [](Invocation& call) {
      auto paths = decode_arg<std::vector<std::string>>(call, "paths");
      if (!paths) return Reply::failure(paths.error());
      return Reply::success(path_join(kStyle, *paths));
    });
    add("resolve", [](Invocation& call) {
      auto paths = decode_arg<std::vector<std::string>>(call, "paths");
      if (!paths) return Reply::failure(paths.error());
      auto cwd = current_folder();
      if (!cwd) return Reply::failure(cwd.error());
      return Reply::success(path_resolve(kStyle, *cwd, *paths));
    });
    add("basename", [](Invocation& call) {
      auto path = decode_arg<std::string>(call, "path");
      if (!path) return Reply::failure(path.error());
      auto ext = decode_optional_arg<std::string>(call, "ext");
      if (!ext) return Reply::failure(ext.error());
      return answer(path_basename(kStyle, *path, *ext));
    });
    add("dirname", [](Invocation& call) {
      auto path = decode_arg<std::string>(call, "path");
      if (!path) return Reply::failure(path.error());
      return answer(path_dirname(kStyle, *path));
    });
    add("extname", [](Invocation& call) {
      auto path = decode_arg<std::string>(call, "path");
      if (!path) return Reply::failure(path.error());
      return answer(path_extname(kStyle, *path));
    });
    add("resolve_directory", [this](Invocation& call) { return resolve_directory(call); });
  }

 private:
  Reply resolve_directory(Invocation& call) {
    auto directory = decode_arg<std::string>(call, "directory");
    if (!directory) return Reply::failure(directory.error());
    auto path = decode_optional_arg<std::string>(call, "path");
    if (!path) return Reply::failure(path.error());
    auto base = base_directory(*directory, runtime().application().app_info().identifier);
    if (!base) return Reply::failure(base.error());
    if (!*path) return Reply::success(*base);
    return Reply::success(path_join(kStyle, {*base, **path}));
  }
};

}  // namespace

std::shared_ptr<Plugin> make_path_plugin() {
  return std::make_shared<PathPlugin>();
}

}  // namespace skiff::plugins
