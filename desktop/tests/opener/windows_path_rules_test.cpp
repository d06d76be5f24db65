#include "opener/windows_path_rules.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace corvanta::opener::windows_path_rules {
namespace {

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? char(c) : '#';
  return out;
}

TEST(WindowsPaths, VerbatimDrivePathsAreShortenedOnlyWhenTheOrdinaryFormNamesTheSameFile) {
  struct ShortenCase {
    std::u16string path;
    std::u16string shortened;
  };
  const std::u16string long_name(255, u'x');
  const std::u16string too_long_name(256, u'x');
  const ShortenCase cases[] = {
      {u"\\\\?\\C:\\Users\\ana\\report.pdf", u"C:\\Users\\ana\\report.pdf"},
      {u"\\\\?\\d:\\", u"d:\\"},
      {u"\\\\?\\C:\\dir\\", u"C:\\dir\\"},
      {u"\\\\?\\C:\\" + long_name, u"C:\\" + long_name},
      {u"\\\\?\\C:\\caf\u00e9\\notes.txt", u"C:\\caf\u00e9\\notes.txt"},
      {u"\\\\?\\C:\\a.b.c\\.hidden", u"C:\\a.b.c\\.hidden"},
      {u"\\\\?\\C:\\COM10\\LPT", u"C:\\COM10\\LPT"},
      // 256 characters: too long for an ordinary component.
      {u"\\\\?\\C:\\" + too_long_name, u"\\\\?\\C:\\" + too_long_name},
      // Reserved device names, with or without an extension, in any letter case.
      {u"\\\\?\\C:\\dir\\NUL", u"\\\\?\\C:\\dir\\NUL"},
      {u"\\\\?\\C:\\con", u"\\\\?\\C:\\con"},
      {u"\\\\?\\C:\\aux.txt", u"\\\\?\\C:\\aux.txt"},
      {u"\\\\?\\C:\\Com1\\x", u"\\\\?\\C:\\Com1\\x"},
      {u"\\\\?\\C:\\lpt9.log", u"\\\\?\\C:\\lpt9.log"},
      {u"\\\\?\\C:\\PRN .txt", u"\\\\?\\C:\\PRN .txt"},
      {u"\\\\?\\C:\\COM\u00b9", u"\\\\?\\C:\\COM\u00b9"},
      {u"\\\\?\\C:\\CONOUT$", u"\\\\?\\C:\\CONOUT$"},
      // Trailing dot or space.
      {u"\\\\?\\C:\\dir.\\x", u"\\\\?\\C:\\dir.\\x"},
      {u"\\\\?\\C:\\dir\\x ", u"\\\\?\\C:\\dir\\x "},
      {u"\\\\?\\C:\\..\\x", u"\\\\?\\C:\\..\\x"},
      {u"\\\\?\\C:\\.\\x", u"\\\\?\\C:\\.\\x"},
      // Forbidden characters and control characters.
      {u"\\\\?\\C:\\a:b", u"\\\\?\\C:\\a:b"},
      {u"\\\\?\\C:\\a*b", u"\\\\?\\C:\\a*b"},
      {u"\\\\?\\C:\\a?b", u"\\\\?\\C:\\a?b"},
      {u"\\\\?\\C:\\a\"b", u"\\\\?\\C:\\a\"b"},
      {u"\\\\?\\C:\\a<b", u"\\\\?\\C:\\a<b"},
      {u"\\\\?\\C:\\a>b", u"\\\\?\\C:\\a>b"},
      {u"\\\\?\\C:\\a|b", u"\\\\?\\C:\\a|b"},
      {u"\\\\?\\C:\\a/b", u"\\\\?\\C:\\a/b"},
      {u"\\\\?\\C:\\a\tb", u"\\\\?\\C:\\a\tb"},
      // Empty components.
      {u"\\\\?\\C:\\a\\\\b", u"\\\\?\\C:\\a\\\\b"},
      {u"\\\\?\\C:\\a\\\\", u"\\\\?\\C:\\a\\\\"},
      // Not a verbatim drive path.
      {u"\\\\?\\C:", u"\\\\?\\C:"},
      {u"\\\\?\\C:dir", u"\\\\?\\C:dir"},
      {u"\\\\?\\UNC\\server\\share\\x", u"\\\\?\\UNC\\server\\share\\x"},
      {u"\\\\?\\Volume{0b1c}\\x", u"\\\\?\\Volume{0b1c}\\x"},
      {u"\\\\.\\C:\\x", u"\\\\.\\C:\\x"},
      {u"C:\\x", u"C:\\x"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shorten_verbatim(c.path), c.shortened) << narrow(c.path);
  }
}

TEST(WindowsPaths, ParentFolders) {
  struct ParentCase {
    std::u16string path;
    std::optional<std::u16string> parent;
  };
  const ParentCase cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a"},
      {u"C:\\a", u"C:\\"},
      {u"C:\\a\\", u"C:\\"},
      {u"C:\\a\\b\\\\", u"C:\\a"},
      {u"C:\\", std::nullopt},
      {u"C:", std::nullopt},
      {u"\\\\server\\share\\a", u"\\\\server\\share\\"},
      {u"\\\\server\\share", std::nullopt},
      {u"\\\\server\\share\\", std::nullopt},
      {u"\\\\?\\C:\\a\\b", u"\\\\?\\C:\\a"},
      {u"\\\\?\\C:\\a", u"\\\\?\\C:\\"},
      {u"\\\\?\\C:\\", std::nullopt},
      {u"\\\\?\\UNC\\server\\share\\a", u"\\\\?\\UNC\\server\\share\\"},
      {u"\\\\?\\UNC\\server\\share", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parent_folder(c.path), c.parent) << narrow(c.path);
  }
}

TEST(WindowsPaths, ArgumentsAreQuotedOnlyWhenNeeded) {
  struct QuoteCase {
    std::u16string argument;
    std::u16string quoted;
  };
  const QuoteCase cases[] = {
      {u"https://example.com/a?b=c", u"https://example.com/a?b=c"},
      {u"C:\\dir\\file.txt", u"C:\\dir\\file.txt"},
      {u"", u"\"\""},
      {u"C:\\My Files\\a.txt", u"\"C:\\My Files\\a.txt\""},
      {u"a \"b\" c", u"\"a \\\"b\\\" c\""},
      {u"C:\\My Dir\\", u"\"C:\\My Dir\\\\\""},
      {u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
      {u"x --flag", u"\"x --flag\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_argument(c.argument), c.quoted) << narrow(c.argument);
  }
}

#ifdef _WIN32
TEST(WindowsPaths, TheSystemsParserReadsAQuotedArgumentBackUnchanged) {
  const std::u16string arguments[] = {
      u"https://example.com/",   u"two words", u"trailing\\",
      u"with \"quotes\" inside", u"a\\\\\"b",  u"\\\\server\\share dir\\",
      u"--flag=\"x y\"",         u"tab\there",
  };
  for (const auto& argument : arguments) {
    std::wstring line = L"program.exe ";
    for (char16_t c : quote_argument(argument)) line += wchar_t(c);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(count, 2) << narrow(argument);
    if (count == 2) {
      EXPECT_EQ(std::u16string(argv[1], argv[1] + wcslen(argv[1])), argument);
    }
    LocalFree(argv);
  }
}
#endif

}  // namespace
}  // namespace corvanta::opener::windows_path_rules
