// An exception that nothing catches, on any thread, ends in the fatal stop with the
// exception's text, instead of the C++ runtime's own report and abort.
#include <exception>
#include <string>

#include "skiff/core/fatal.hpp"

namespace skiff {

namespace {

std::string uncaught_exception_text() {
  std::exception_ptr current = std::current_exception();
  if (!current) return "the program was terminated without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return std::string("uncaught exception: ") + error.what();
  } catch (...) {
    return "uncaught exception of a type that carries no message";
  }
}

[[noreturn]] void stop_on_terminate() {
  fatal_stop(uncaught_exception_text());
}

}  // namespace

void install_terminate_handler() {
  std::set_terminate(stop_on_terminate);
}

}  // namespace skiff
