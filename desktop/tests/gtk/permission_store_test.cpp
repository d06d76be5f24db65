// The kept answers to permission questions: the file's text, and a file that is not one, which
// is set aside and never overwritten.
#include "skiff/gtk/permission_store.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "tests/support/temp_folder.hpp"

namespace skiff::gtk {
namespace {

constexpr char kHeader[] = "skiff-permissions 1\n";

TEST(PermissionAnswers, ParsesOnlyWholeFilesOfKnownLines) {
  struct Case {
    std::string text;
    bool parses;
    std::size_t answers;
  };
  const Case cases[] = {
      {kHeader, true, 0},
      {std::string(kHeader) + "notifications allow https://erp.example.com\n", true, 1},
      {std::string(kHeader) + "camera block http://127.0.0.1:8080\n" +
           "microphone allow skiff://localhost\ngeolocation block https://b.example\n",
       true, 3},
      {"", false, 0},
      {"skiff-permissions 2\n", false, 0},
      {"notifications allow https://erp.example.com\n", false, 0},  // no format line
      // Cut short: the last line has no newline.
      {std::string(kHeader) + "notifications allow https://erp.example.com", false, 0},
      {std::string(kHeader) + "notifications granted https://erp.example.com\n", false, 0},
      {std::string(kHeader) + "clipboard allow https://erp.example.com\n", false, 0},
      {std::string(kHeader) + "notifications allow\n", false, 0},
      {std::string(kHeader) + "notifications allow \n", false, 0},
      {std::string(kHeader) + "notifications  allow https://erp.example.com\n", false, 0},
      // Not an origin as the shell writes one: a path, a default port, upper case, no host.
      {std::string(kHeader) + "notifications allow https://erp.example.com/\n", false, 0},
      {std::string(kHeader) + "notifications allow https://erp.example.com:443\n", false, 0},
      {std::string(kHeader) + "notifications allow https://ERP.example.com\n", false, 0},
      {std::string(kHeader) + "notifications allow data:text/html,x\n", false, 0},
      {std::string(kHeader) + "notifications allow https://erp.example.com\r\n", false, 0},
      // One answer per site and capability.
      {std::string(kHeader) + "notifications allow https://a.example\n" +
           "notifications block https://a.example\n",
       false, 0},
  };
  for (const auto& c : cases) {
    auto parsed = parse_permission_answers(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->size(), c.answers) << c.text;
    }
  }
}

TEST(PermissionAnswers, FormattedTextParsesBack) {
  PermissionAnswers answers{
      {{"https://erp.example.com", Capability::notifications}, Answer::allow},
      {{"https://erp.example.com", Capability::camera}, Answer::block},
      {{"http://127.0.0.1:47913", Capability::geolocation}, Answer::allow},
  };
  EXPECT_EQ(parse_permission_answers(format_permission_answers(answers)), answers);
}

class PermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.reset(g_dir_make_tmp("permission-store-XXXXXX", nullptr));
    ASSERT_TRUE(folder_);
    path_ = std::string(folder_.get()) + "/permissions";
  }
  void TearDown() override {
    g_unlink(path_.c_str());
    g_rmdir(folder_.get());
  }

  GText folder_;
  std::string path_;
};

TEST_F(PermissionStoreTest, AnswersSurviveANewStore) {
  {
    PermissionStore store(path_);
    EXPECT_EQ(store.answer("https://erp.example.com", Capability::notifications), std::nullopt);
    store.remember("https://erp.example.com", Capability::notifications, Answer::allow);
    store.remember("https://other.example", Capability::notifications, Answer::block);
    store.remember("not an origin", Capability::camera, Answer::allow);
  }
  PermissionStore again(path_);
  EXPECT_EQ(again.answer("https://erp.example.com", Capability::notifications), Answer::allow);
  EXPECT_EQ(again.answer("https://erp.example.com", Capability::camera), std::nullopt);
  EXPECT_EQ(again.answer("https://other.example", Capability::notifications), Answer::block);
  EXPECT_EQ(again.origins(Capability::notifications, Answer::allow),
            std::vector<std::string>{"https://erp.example.com"});
  EXPECT_EQ(again.answer("not an origin", Capability::camera), std::nullopt);
}

TEST_F(PermissionStoreTest, ACorruptFileAsksAgain) {
  std::string text = std::string(kHeader) + "notifications allow https://erp.example.com\n" +
                     "notifications allow https://erp.exa";
  ASSERT_TRUE(g_file_set_contents(path_.c_str(), text.c_str(), gssize(text.size()), nullptr));
  PermissionStore store(path_);
  EXPECT_EQ(store.answer("https://erp.example.com", Capability::notifications), std::nullopt);
}

class UnreadableAnswersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::start(log_folder().path().string(), "client"); }

  static skiff::testing::TempFolder& log_folder() {
    static skiff::testing::TempFolder temp;
    return temp;
  }

  // The log's text written since the last look.
  static std::string new_log_text() {
    static std::size_t seen = 0;
    log::flush();
    std::string text = skiff::testing::read_file(log_folder().path() / "client.log");
    std::string fresh = text.substr(seen);
    seen = text.size();
    return fresh;
  }

  std::string path(const std::string& name) const { return (folder_.path() / name).string(); }

  skiff::testing::TempFolder folder_;
};

TEST_F(UnreadableAnswersTest, AFileThatCannotBeReadIsKeptAsideAndNeverOverwritten) {
  const std::string kept_block = "camera block https://erp.example.com\n";
  const std::string texts[] = {
      std::string(kHeader) + kept_block + "notifications allow https://erp.exa",  // cut short
      "skiff-permissions 2\n" + kept_block + "clipboard block https://erp.example.com\n",
      std::string(kHeader) + kept_block + "camera sometimes https://erp.example.com\n",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    std::string file = folder_.file("answers", text);
    new_log_text();
    PermissionStore store(file);
    EXPECT_EQ(store.answer("https://erp.example.com", Capability::camera), std::nullopt);
    EXPECT_EQ(skiff::testing::read_file(file + ".unreadable"), text);
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
    std::string logged = new_log_text();
    EXPECT_NE(logged.find("WARN permissions: the kept answers cannot be read"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("kept as " + file + ".unreadable "), std::string::npos) << logged;

    store.remember("https://erp.example.com", Capability::notifications, Answer::allow);
    EXPECT_EQ(skiff::testing::read_file(file),
              std::string(kHeader) + "notifications allow https://erp.example.com\n");
    EXPECT_EQ(skiff::testing::read_file(file + ".unreadable"), text);
    g_unlink(file.c_str());
    g_unlink((file + ".unreadable").c_str());
  }
}

TEST_F(UnreadableAnswersTest, ASecondUnreadableFileIsKeptBesideTheFirst) {
  std::string first = std::string(kHeader) + "camera block https://a.example";
  std::string second = std::string(kHeader) + "camera block https://b.example";
  std::string file = folder_.file("answers", first);
  PermissionStore{file};
  folder_.file("answers", second);
  PermissionStore{file};
  EXPECT_EQ(skiff::testing::read_file(file + ".unreadable"), first);
  EXPECT_EQ(skiff::testing::read_file(file + ".unreadable.1"), second);
  EXPECT_NE(new_log_text().find("kept as " + file + ".unreadable.1 "), std::string::npos);
}

TEST_F(UnreadableAnswersTest, AFileThatCannotBeSetAsideStaysAndAnswersLastTheRun) {
  // A folder where the file should be: it can be neither read nor linked.
  std::string file = path("answers");
  ASSERT_EQ(g_mkdir(file.c_str(), 0700), 0);
  folder_.file("answers/inside", "kept\n");
  new_log_text();
  PermissionStore store(file);
  EXPECT_NE(new_log_text().find("nor set aside"), std::string::npos);
  store.remember("https://erp.example.com", Capability::camera, Answer::block);
  EXPECT_EQ(store.answer("https://erp.example.com", Capability::camera), Answer::block);
  EXPECT_EQ(skiff::testing::read_file(file + "/inside"), "kept\n");
}

}  // namespace
}  // namespace skiff::gtk
