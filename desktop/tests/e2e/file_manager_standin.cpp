// A file manager on the session bus whose answers the test controls: it owns
// org.freedesktop.FileManager1, writes "ready" once it does, and "show <uri> ..." for each
// ShowItems call, which it answers only when the test writes a line "answer" (oldest call
// first). It ends when its standard input closes, once it has handled every call that reached
// the bus before. The test runs it on a bus of its own, so that a shell's reveal calls wait for
// as long as the test wishes.
#include <gio/gio.h>

#include <cstdio>
#include <deque>
#include <string>

namespace {

constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>)";

struct State {
  GMainLoop* loop = nullptr;
  GDBusConnection* bus = nullptr;
  std::deque<GDBusMethodInvocation*> waiting;
};

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (g_strcmp0(method, "ShowItems") != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation,
                                               "org.freedesktop.DBus.Error.UnknownMethod", method);
    return;
  }
  GVariantIter* uris = nullptr;
  const gchar* startup = nullptr;
  g_variant_get(parameters, "(as&s)", &uris, &startup);
  std::string line = "show";
  const gchar* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) line += std::string(" ") + uri;
  g_variant_iter_free(uris);
  state->waiting.push_back(invocation);
  say(line);
}

gboolean on_input(GIOChannel* input, GIOCondition, gpointer data) {
  auto* state = static_cast<State*>(data);
  gchar* line = nullptr;
  GIOStatus status = g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr);
  if (status != G_IO_STATUS_NORMAL) {
    // The bus answers this after it has passed on every message sent to us before; the calls
    // among them are then queued here, and the quit runs after them.
    GVariant* id = g_dbus_connection_call_sync(
        state->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (id) g_variant_unref(id);
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        state->loop, nullptr);
    return G_SOURCE_REMOVE;
  }
  if (g_str_has_prefix(line, "answer") && !state->waiting.empty()) {
    g_dbus_method_invocation_return_value(state->waiting.front(), nullptr);
    state->waiting.pop_front();
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
  say("ready");
}

void on_name_lost(GDBusConnection*, const gchar* name, gpointer data) {
  std::fprintf(stderr, "file_manager_standin: could not own %s\n", name);
  g_main_loop_quit(static_cast<State*>(data)->loop);
}

}  // namespace

int main() {
  State state;
  state.loop = g_main_loop_new(nullptr, FALSE);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  state.bus = bus;
  if (!bus) {
    std::fprintf(stderr, "file_manager_standin: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  guint object = g_dbus_connection_register_object(
      bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, &state, nullptr, nullptr);
  guint name =
      g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                   on_name_acquired, on_name_lost, &state, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  guint watch = g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, &state);
  g_main_loop_run(state.loop);

  // Everything is released, so that a sanitizer build reports no leak of the stand-in's own.
  // The watch has removed itself when the input ended; otherwise it is removed here.
  if (GSource* source = g_main_context_find_source_by_id(nullptr, watch)) g_source_destroy(source);
  g_io_channel_unref(input);
  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(bus, object);
  g_dbus_node_info_unref(node);
  g_object_unref(bus);
  g_main_loop_unref(state.loop);
  return 0;
}
