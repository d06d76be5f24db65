#include "skiff/core/log/line.hpp"

#include <gtest/gtest.h>

#include "skiff/core/log/address.hpp"

namespace skiff::log {
namespace {

TEST(LogTimestamp, IsIsoUtcWithMilliseconds) {
  const struct {
    std::int64_t millis;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {951782400123, "2000-02-29T00:00:00.123Z"},
      {1797425547829, "2026-12-16T12:52:27.829Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    char out[kTimestampSize];
    format_timestamp(c.millis, out);
    EXPECT_EQ(std::string(out, kTimestampSize), c.text) << c.millis;
  }
}

TEST(LogLine, IsOneLineOfValidUtf8) {
  const struct {
    Level level;
    std::string text;
    std::string expected;
  } cases[] = {
      {Level::info, "plain", "1970-01-01T00:00:00.000Z INFO subject: plain\n"},
      {Level::warn, "two\nlines\r\tand a tab",
       "1970-01-01T00:00:00.000Z WARN subject: two lines  and a tab\n"},
      {Level::error, "bad \xff byte",
       "1970-01-01T00:00:00.000Z ERROR subject: bad \xEF\xBF\xBD byte\n"},
      {Level::fatal,
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "1970-01-01T00:00:00.000Z FATAL subject: Gr\xC3\xBC\xC3\x9F"
       "e\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_line(0, c.level, "subject", c.text), c.expected) << c.text;
  }
}

TEST(LogLine, CutsALongText) {
  std::string line = format_line(0, Level::info, "s", std::string(3 * kMaxTextSize, 'x'));
  EXPECT_EQ(line.size(), kTimestampSize + std::string(" INFO s: ").size() + kMaxTextSize + 1);
}

TEST(LoggableAddress, KeepsSchemeHostPortAndPathOnly) {
  const struct {
    const char* address;
    const char* shown;
  } cases[] = {
      {"https://erp.corvanta.com/orders/42?token=SECRET#row-7",
       "https://erp.corvanta.com/orders/42"},
      {"https://user:SECRET@erp.corvanta.com:8443/a/b?q=1", "https://erp.corvanta.com:8443/a/b"},
      {"http://127.0.0.1:1/path", "http://127.0.0.1:1/path"},
      {"skiff://localhost/index.html?SECRET", "skiff://localhost/index.html"},
      {"mailto:SECRET@example.com?subject=SECRET", "mailto:"},
      {"data:text/html,SECRET", "data:"},
      {"file:///home/user/SECRET.txt", "file://"},
      {"not an address SECRET", "(not an address)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loggable_address(std::string_view(c.address)), c.shown) << c.address;
  }
}

}  // namespace
}  // namespace skiff::log
