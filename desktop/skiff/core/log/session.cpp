#include "skiff/core/log/session.hpp"

#include "skiff/core/log/folder.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/names.hpp"

namespace skiff::log {

namespace {

// The file is named after the program: "Corvanta ERP" writes "corvanta-erp.log".
std::string file_name(const std::string& program_name) {
  std::string name;
  for (char c : program_name) {
    if (c >= 'A' && c <= 'Z')
      name += char(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      name += c;
    else if (c == ' ')
      name += '-';
  }
  return name.empty() ? "client" : name;
}

}  // namespace

void begin_session(const AppInfo& app) {
  auto folder = log_folder(app.identifier);
  if (!folder) {
    report_no_log_file(folder.error());
    return;
  }
  start(*folder, file_name(app.name));
  info("start", app.name + " " + app.version + ", " + std::string(names::kShellName) + " " +
                    std::string(names::kShellVersion) + ", bundle " +
                    app.bundle_type.value_or("none"));
}

void end_session(int exit_code) {
  info("exit", "the last window closed; exit code " + std::to_string(exit_code));
  flush();
}

}  // namespace skiff::log
