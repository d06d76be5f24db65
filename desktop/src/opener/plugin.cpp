#include "opener/plugin.hpp"

#include "opener/commands.hpp"
#include "opener/state.hpp"
#include "skiff/core/bridge/page_scripts.hpp"
#include "skiff/core/fatal.hpp"
#include "skiff/core/runtime.hpp"

namespace corvanta::opener {

namespace scripts {
extern const std::string_view kClickScript;  // click.js
}  // namespace scripts

namespace {

class OpenerPlugin final : public skiff::Plugin {
 public:
  explicit OpenerPlugin(OpenOperation open) : open_(std::move(open)) {}

  std::string_view name() const override { return "opener"; }
  std::string_view page_script() const override { return click_script_; }

  void setup(skiff::Runtime& runtime) override {
    auto state = read_state(runtime.application().plugin_settings(name()));
    if (!state) skiff::fatal_stop(state.error());
    state_ = std::make_shared<const OpenerState>(*state);
    runtime_ = &runtime;
  }

  bool handle(skiff::Invocation& invocation) override {
    if (!is_command(invocation.command)) return false;
    if (!runtime_) {
      invocation.reply(skiff::Reply::failure("the opener was not set up"));
      return true;
    }
    // Opening may wait on the system (COM, D-Bus, process start): never on the window thread.
    // A command that throws answers its call with the exception's text.
    skiff::ReplySink reply = invocation.reply;
    runtime_->workers().submit(
        [invocation = std::move(invocation), state = state_, open = open_] {
          invocation.reply(run_command(invocation, *state, open));
        },
        [reply = std::move(reply)](std::string text) {
          reply(skiff::Reply::failure(std::move(text)));
        });
    return true;
  }

 private:
  // The script calls through the shell's internals object, whose name it gets written in here.
  const std::string click_script_ = skiff::bridge::with_shared_names(scripts::kClickScript);
  OpenOperation open_;
  skiff::Runtime* runtime_ = nullptr;
  std::shared_ptr<const OpenerState> state_;
};

}  // namespace

std::shared_ptr<skiff::Plugin> make_plugin(OpenOperation open) {
  return std::make_shared<OpenerPlugin>(std::move(open));
}

}  // namespace corvanta::opener
