// A preloaded probe for the start-up benchmark: notes the wall-clock times at which a program
// first initialises GTK and first asks its web view to navigate (webkit_web_view_load_uri), so
// the script can tell the program's own start-up work apart from the engine's. Each event goes
// to the file named by BENCH_NAVIGATION_PROBE_OUT as a line "<event> <pid> <seconds since the
// epoch>"; the calls then go on unchanged. The engine's child processes inherit the preload and
// initialise GTK too: the pid tells their lines apart.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct _WebKitWebView;
using gboolean = int;

namespace {

void note_once(bool& noted, const char* event) {
  if (noted) return;
  noted = true;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (const char* out = std::getenv("BENCH_NAVIGATION_PROBE_OUT")) {
    if (std::FILE* file = std::fopen(out, "a")) {
      std::fprintf(file, "%s %ld %lld.%09ld\n", event, static_cast<long>(getpid()),
                   static_cast<long long>(now.tv_sec), now.tv_nsec);
      std::fclose(file);
    }
  }
}

bool gtk_noted = false;
bool navigation_noted = false;

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void gtk_init(int* argc, char*** argv) {
  note_once(gtk_noted, "gtk_init");
  static const auto real = next<void (*)(int*, char***)>("gtk_init");
  real(argc, argv);
}

extern "C" gboolean gtk_init_check(int* argc, char*** argv) {
  note_once(gtk_noted, "gtk_init");
  static const auto real = next<gboolean (*)(int*, char***)>("gtk_init_check");
  return real(argc, argv);
}

extern "C" void webkit_web_view_load_uri(_WebKitWebView* webview, const char* uri) {
  note_once(navigation_noted, "navigate");
  static const auto real = next<void (*)(_WebKitWebView*, const char*)>("webkit_web_view_load_uri");
  real(webview, uri);
}
