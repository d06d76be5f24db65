#include "skiff/core/plugin.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

class NamedPlugin final : public Plugin {
 public:
  NamedPlugin(std::string name, int tag) : name_(std::move(name)), tag(tag) {}
  std::string_view name() const override { return name_; }
  bool handle(Invocation&) override { return false; }
  std::string name_;
  int tag;
};

TEST(PluginRegistry, ReplacesASameNamedPluginAndAppendsAtTheEnd) {
  PluginRegistry registry;
  registry.add(std::make_shared<NamedPlugin>("a", 1));
  registry.add(std::make_shared<NamedPlugin>("b", 2));
  registry.add(std::make_shared<NamedPlugin>("a", 3));

  auto all = registry.all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name(), "b");
  EXPECT_EQ(all[1]->name(), "a");
  EXPECT_EQ(static_cast<NamedPlugin&>(*registry.find("a")).tag, 3);
  EXPECT_EQ(registry.find("c"), nullptr);
}

}  // namespace
}  // namespace skiff
