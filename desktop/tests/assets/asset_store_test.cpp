// The compiled store against the page files it was built from, and the store's look-ups.
#include "assets/asset_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace corvanta::assets {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> frontend_folders() {
  std::vector<fs::path> folders;
  std::stringstream list(CORVANTA_TEST_FRONTEND_FOLDERS);
  for (std::string folder; std::getline(list, folder, '|');) folders.emplace_back(folder);
  return folders;
}

bool is_hidden(const fs::path& relative) {
  for (const auto& part : relative) {
    if (part.string().starts_with(".")) return true;
  }
  return false;
}

TEST(EmbeddedStore, HoldsEveryPageFileAndDecompressesItToTheFilesBytes) {
  std::set<std::string> expected_keys;
  for (const auto& folder : frontend_folders()) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      fs::path relative = fs::relative(entry.path(), folder);
      if (!entry.is_regular_file() || is_hidden(relative)) continue;
      std::string key = "/";
      key += relative.generic_string();
      expected_keys.insert(key);
      auto bytes = embedded_store().get(key);
      ASSERT_TRUE(bytes) << key;
      EXPECT_EQ(*bytes, read_file(entry.path())) << key;
    }
  }
  std::set<std::string> keys;
  for (const auto& file : embedded_store().files()) {
    keys.emplace(file.key);
    auto plain = embedded_store().get(file.key);
    ASSERT_TRUE(plain) << file.key;
    EXPECT_FALSE(
        std::equal(file.compressed.begin(), file.compressed.end(), plain->begin(), plain->end()))
        << file.key << " is stored plain";
  }
  EXPECT_EQ(keys, expected_keys);
}

TEST(EmbeddedStore, HoldsTheStarterPageFiles) {
  for (std::string_view key :
       {"/index.html", "/styles.css", "/main.js", "/assets/javascript.svg", "/assets/skiff.svg"}) {
    EXPECT_TRUE(embedded_store().get(key)) << key;
  }
}

std::string text_of(std::string_view key) {
  auto bytes = embedded_store().get(key);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The starter page's text files keep their CRLF line endings: every line of each, the last too.
TEST(EmbeddedStore, StarterPageTextFilesEndEveryLineWithCrlf) {
  for (std::string_view key : {"/index.html", "/styles.css", "/main.js", "/assets/skiff.svg"}) {
    SCOPED_TRACE(key);
    const std::string text = text_of(key);
    ASSERT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == '\n') {
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "LF alone at " << at;
      }
      if (text[at] == '\r') {
        EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "CR alone at " << at;
      }
    }
  }
}

// The selectors of a style sheet's rules in order, those inside an at-rule after it, each with
// its whitespace made single spaces.
std::vector<std::string> selectors_of(std::string_view css) {
  std::vector<std::string> selectors;
  std::string pending;
  int depth = 0;
  bool in_at_rule = false;
  for (char c : css) {
    if (c == '{') {
      std::istringstream words(pending);
      std::string selector;
      for (std::string word; words >> word;) selector += (selector.empty() ? "" : " ") + word;
      if (depth == 0 || in_at_rule) selectors.push_back(selector);
      if (depth == 0) in_at_rule = selector.starts_with("@");
      ++depth;
      pending.clear();
    } else if (c == '}') {
      --depth;
      pending.clear();
    } else if (c == ';') {
      pending.clear();
    } else {
      pending += c;
    }
  }
  return selectors;
}

TEST(EmbeddedStore, StarterStyleSheetHasExactlyTheStarterPagesRulesInOrder) {
  const std::vector<std::string> expected = {".logo.vanilla:hover",
                                             ":root",
                                             ".container",
                                             ".logo",
                                             ".logo.skiff:hover",
                                             ".row",
                                             "a",
                                             "a:hover",
                                             "h1",
                                             "input, button",
                                             "button",
                                             "button:hover",
                                             "button:active",
                                             "input, button",
                                             "#greet-input",
                                             "@media (prefers-color-scheme: dark)",
                                             ":root",
                                             "a:hover",
                                             "input, button",
                                             "button:active"};
  EXPECT_EQ(selectors_of(text_of("/styles.css")), expected);
}

TEST(EmbeddedStore, LooksUpExactKeysOnly) {
  for (std::string_view key : {"index.html", "/index.html/", "/Index.html", "/index", "/", "",
                               "/./index.html", "//index.html", "/assets\\skiff.svg"}) {
    EXPECT_FALSE(embedded_store().get(key)) << key;
  }
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= std::uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(std::uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

TEST(EmbeddedStore, CarriesTheScriptHashOfMainJsWithLfLineEndings) {
  // The digest is computed by the build from main.js with CRLF replaced by LF.
  std::string expected = "'sha256-" + base64(from_hex(CORVANTA_TEST_MAIN_JS_SHA256)) + "'";
  ASSERT_EQ(expected.size(), 53u);
  const HashEntry entry{HashKind::script, expected};
  auto global = embedded_store().global_hashes();
  EXPECT_NE(std::find(global.begin(), global.end(), entry), global.end());
  for (const auto& hash : global) EXPECT_EQ(hash.source.size(), 53u) << hash.source;
  // No page has entries of its own.
  auto for_index = embedded_store().hashes_for_page("/index.html");
  EXPECT_EQ(for_index, std::vector<HashEntry>(global.begin(), global.end()));
}

TEST(AssetStore, HashesForAPageAreTheGlobalListFollowedByThePagesOwn) {
  const HashEntry global[] = {{HashKind::script, "'sha256-global'"}};
  const HashEntry page[] = {{HashKind::style, "'sha256-style'"},
                            {HashKind::script, "'sha256-page'"}};
  const PageHashes pages[] = {{"/page.html", page}};
  AssetStore store({}, global, pages);
  EXPECT_EQ(store.hashes_for_page("/page.html"),
            (std::vector<HashEntry>{global[0], page[0], page[1]}));
  EXPECT_EQ(store.hashes_for_page("/other.html"), std::vector<HashEntry>{global[0]});
}

TEST(AssetStore, EntriesThatDoNotDecompressAreNotFound) {
  auto main_js = std::find_if(embedded_store().files().begin(), embedded_store().files().end(),
                              [](const auto& file) { return file.key == "/main.js"; });
  ASSERT_NE(main_js, embedded_store().files().end());
  auto whole = main_js->compressed;
  std::vector<std::uint8_t> trailing(whole.begin(), whole.end());
  trailing.push_back(0);
  const std::uint8_t not_brotli[] = {0xFF, 0xFF, 0xFF};
  const StoredAsset files[] = {
      {"/cut.js", whole.first(whole.size() - 2)},
      {"/trailing.js", trailing},
      {"/garbage.js", not_brotli},
      {"/empty.js", {}},
      {"/whole.js", whole},
  };
  AssetStore store(files, {}, {});
  for (std::string_view key : {"/cut.js", "/trailing.js", "/garbage.js", "/empty.js"})
    EXPECT_FALSE(store.get(key)) << key;
  EXPECT_EQ(store.get("/whole.js"), embedded_store().get("/main.js"));
}

}  // namespace
}  // namespace corvanta::assets
