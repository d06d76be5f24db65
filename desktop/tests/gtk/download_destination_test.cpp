// Where a download is saved: the names browsers give, a name taken twice, and a name too long
// for the engine's partial file.
#include "skiff/gtk/download_destination.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {
namespace {

TEST(DownloadDestination, NumberedNames) {
  struct Case {
    const char* name;
    unsigned n;
    const char* numbered;
  };
  const Case cases[] = {
      {"report.odt", 0, "report.odt"},
      {"report.odt", 1, "report (1).odt"},
      {"report.odt", 12, "report (12).odt"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {"README", 2, "README (2)"},
      {".profile", 1, ".profile (1)"},
      {"ends.", 1, "ends (1)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbered_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
  }
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// 244 bytes: with ".wkdownload" the 255 a file system takes.
TEST(DownloadDestination, LongNamesAreCutBeforeTheExtensionToLeaveRoomForTheEnginesSuffix) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  struct Case {
    std::string name;
    unsigned n;
    std::string numbered;
  };
  const Case cases[] = {
      {std::string(240, 'a') + ".pdf", 0, std::string(240, 'a') + ".pdf"},
      {std::string(241, 'a') + ".pdf", 0, std::string(240, 'a') + ".pdf"},
      {std::string(300, 'a') + ".pdf", 1, std::string(236, 'a') + " (1).pdf"},
      {std::string(240, 'a') + ".pdf", 12, std::string(235, 'a') + " (12).pdf"},
      // Never inside a character: 119 of them and the "x", 239 bytes before the extension.
      {"x" + repeated(e, 130) + ".pdf", 0, "x" + repeated(e, 119) + ".pdf"},
      {repeated(e, 130) + ".tar.gz", 0, repeated(e, 120) + ".gz"},
      {std::string(300, 'a'), 1, std::string(240, 'a') + " (1)"},
      // An "extension" of half the room is none: the name is cut at its end.
      {"a." + std::string(300, 'b'), 0, "a." + std::string(242, 'b')},
      {"a." + repeated(e, 150), 1, "a." + repeated(e, 119) + " (1)"},
  };
  for (const auto& c : cases) {
    std::string numbered = numbered_name(c.name, c.n);
    EXPECT_EQ(numbered, c.numbered) << c.name << " " << c.n;
    EXPECT_LE(numbered.size() + std::string(".wkdownload").size(), 255u) << c.name;
    EXPECT_TRUE(g_utf8_validate(numbered.data(), gssize(numbered.size()), nullptr)) << c.name;
  }
}

TEST(DownloadDestination, SafeNamesKeepOnlyTheLastComponent) {
  struct Case {
    const char* suggested;
    const char* name;
  };
  const Case cases[] = {
      {"report.odt", "report.odt"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..", "download"},
      {"/", "download"},
      {"", "download"},
      {nullptr, "download"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_file_name(c.suggested), c.name) << (c.suggested ? c.suggested : "(null)");
  }
}

TEST(DownloadDestination, EachReservationGetsAFileOfItsOwn) {
  GText folder(g_dir_make_tmp("download-destination-XXXXXX", nullptr));
  ASSERT_TRUE(folder);
  std::string base(folder.get());

  auto first = reserve_download_file(base, "report.odt");
  auto second = reserve_download_file(base, "report.odt");
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*first, base + "/report.odt");
  EXPECT_EQ(*second, base + "/report (1).odt");
  EXPECT_TRUE(g_file_test(second->c_str(), G_FILE_TEST_IS_REGULAR));

  // A freed name is taken again; the numbered one stays its owner's.
  g_unlink(first->c_str());
  auto third = reserve_download_file(base, "report.odt");
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(*third, base + "/report.odt");

  auto missing = reserve_download_file(base + "/gone", "report.odt");
  EXPECT_FALSE(missing);

  for (const auto& path : {*second, *third}) g_unlink(path.c_str());
  g_rmdir(folder.get());
}

TEST(DownloadDestination, ALongNameIsReservedWithRoomForThePartialFile) {
  GText folder(g_dir_make_tmp("download-destination-XXXXXX", nullptr));
  ASSERT_TRUE(folder);
  std::string base(folder.get());
  const std::string name = std::string(250, 'r') + ".csv";

  for (int taken = 0; taken < 2; ++taken) {
    auto path = reserve_download_file(base, name);
    ASSERT_TRUE(path) << path.error();
    // The engine's partial file beside it can be created, as the download needs.
    std::string partial = *path + ".wkdownload";
    int file = g_open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_GE(file, 0) << g_strerror(errno);
    if (file >= 0) g_close(file, nullptr);
    g_unlink(partial.c_str());
  }
  EXPECT_TRUE(
      g_file_test((base + "/" + std::string(240, 'r') + ".csv").c_str(), G_FILE_TEST_IS_REGULAR));
  EXPECT_TRUE(g_file_test((base + "/" + std::string(236, 'r') + " (1).csv").c_str(),
                          G_FILE_TEST_IS_REGULAR));
  g_unlink((base + "/" + std::string(240, 'r') + ".csv").c_str());
  g_unlink((base + "/" + std::string(236, 'r') + " (1).csv").c_str());
  g_rmdir(folder.get());
}

}  // namespace
}  // namespace skiff::gtk
