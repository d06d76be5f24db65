// Which saved files the download bar offers no "Open" for: by the desktop's own content types
// (GIO's database of this machine) and by name.
#include "skiff/gtk/runnable_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.hpp"

namespace skiff::gtk {
namespace {

TEST(RunnableFile, ProgramsScriptsInstallersAndDesktopEntriesAreNotOpened) {
  struct Case {
    const char* name;
    std::string content;
    bool runs_programs;
  };
  const std::string elf = std::string(
                              "\x7f"
                              "ELF\x02\x01\x01",
                              7) +
                          std::string(57, '\0');
  const Case cases[] = {
      {"ledger.csv", "account,amount\n4000,12.50\n", false},
      {"notes.txt", "plain words\n", false},
      {"report.odt", "PK\x03\x04", false},
      {"invoice.pdf", "%PDF-1.4\n", false},
      {"page.html", "<!doctype html><p>x</p>", false},
      // By their type, whatever the content.
      {"tool.exe", "MZ", true},
      {"setup.msi", "x", true},
      {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", true},
      {"package.deb", "!<arch>\n", true},
      {"app.jar", "PK\x03\x04", true},
      {"install.sh", "#!/bin/sh\necho\n", true},
      {"run.py", "print(1)\n", true},
      {"tool.AppImage", elf, true},
      {"TOOL.EXE", "MZ", true},
      // Text the desktop calls plain, which Windows (Wine) or a shell would run.
      {"start.bat", "@echo off\n", true},
      {"script.ps1", "Write-Host x\n", true},
      // No extension: the content says executable.
      {"program", elf, true},
      {"script", "#!/bin/sh\necho\n", true},
  };
  skiff::testing::TempFolder folder;
  for (const auto& c : cases) {
    std::string path = folder.file(c.name, c.content);
    EXPECT_EQ(can_run_programs(path), c.runs_programs) << c.name << " " << content_type_of(path);
  }
}

}  // namespace
}  // namespace skiff::gtk
