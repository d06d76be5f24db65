// The Windows side of the compressed working day, from inside Wine: samples the client's process
// as Windows reports it, and lets the stand-in runtime's page go on after each compressed minute.
// Reads one command per line on standard input, answers one line on standard output:
//   sample  {"handles":..., "handles_listed":..., "events_listed":..., "gdi_objects":...,
//   "user_objects":..., "windows":..., "threads":...,
//            "private_bytes":..., "private_usage":..., "working_set":...} (-1: not reported)
//   go      "ok" once the stand-in's page was told to go on, "no stand-in" when it has no page
// The client is the running process whose image is the one named on the command line.
#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// What the stand-in's task window takes as "the page may go on" (its scheduler's kGoOn).
constexpr UINT kGoOn = WM_APP + 8;

struct Client {
  DWORD id = 0;
  long long threads = -1;
};

Client find_client(const wchar_t* image) {
  Client client;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return client;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, image) == 0) {
      client.id = entry.th32ProcessID;
      client.threads = entry.cntThreads;
      break;
    }
  }
  CloseHandle(snapshot);
  return client;
}

struct WindowCount {
  DWORD process;
  long long count;
};

BOOL CALLBACK count_child(HWND window, LPARAM state) {
  auto* windows = reinterpret_cast<WindowCount*>(state);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == windows->process) ++windows->count;
  return TRUE;
}

BOOL CALLBACK count_top(HWND window, LPARAM state) {
  count_child(window, state);
  EnumChildWindows(window, count_child, state);
  return TRUE;
}

// The client's windows, top-level, child and message-only: the bulk of its USER objects.
long long windows_of(DWORD process) {
  WindowCount windows{process, 0};
  EnumWindows(count_top, LPARAM(&windows));
  for (HWND message = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); message;
       message = FindWindowExW(HWND_MESSAGE, message, nullptr, nullptr)) {
    count_child(message, LPARAM(&windows));
  }
  return windows.count;
}

struct ListedHandles {
  long long all = -1;     // the client's entries in the system's handle table; -1: not listed
  long long events = -1;  // those of them that are events
};

// The client's entries in the system's handle table. Events are told apart by the type of an
// event of this process's own, found in the same table.
ListedHandles handles_listed_for(DWORD process) {
  HANDLE own_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const NTSTATUS status = NtQuerySystemInformation(SystemHandleInformation, buffer.data(),
                                                     ULONG(buffer.size()), &needed);
    if (status == NTSTATUS(0xC0000004L) /* STATUS_INFO_LENGTH_MISMATCH */) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
      continue;
    }
    if (status < 0) {
      if (own_event) CloseHandle(own_event);
      return {};
    }
    break;
  }
  const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
  int event_type = -1;
  for (ULONG i = 0; i < table->Count; ++i) {
    const auto& entry = table->Handle[i];
    if (entry.OwnerPid == GetCurrentProcessId() &&
        entry.HandleValue == USHORT(reinterpret_cast<ULONG_PTR>(own_event)))
      event_type = entry.ObjectType;
  }
  if (own_event) CloseHandle(own_event);
  ListedHandles listed{0, event_type < 0 ? -1 : 0};
  for (ULONG i = 0; i < table->Count; ++i) {
    const auto& entry = table->Handle[i];
    if (entry.OwnerPid != process) continue;
    ++listed.all;
    if (event_type >= 0 && entry.ObjectType == event_type) ++listed.events;
  }
  return listed;
}

// Committed private memory, region by region: what Windows calls the process's private bytes.
long long private_bytes(HANDLE process) {
  long long total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr;
       VirtualQueryEx(process, at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (region.RegionSize == 0) break;
  }
  return total;
}

std::string sample(const wchar_t* image) {
  const Client client = find_client(image);
  if (!client.id) return "{\"error\":\"no client\"}";
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, client.id);
  if (!process) return "{\"error\":\"cannot open the client\"}";
  // A process always holds handles: a count of 0 is a system that does not count them.
  DWORD handles = 0;
  const long long handle_count =
      GetProcessHandleCount(process, &handles) && handles ? (long long)handles : -1;
  const ListedHandles listed = handles_listed_for(client.id);
  SetLastError(0);
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
  const bool gdi_reported = gdi || GetLastError() == 0;
  SetLastError(0);
  const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
  const bool user_reported = user || GetLastError() == 0;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  const bool counted = GetProcessMemoryInfo(
      process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  char line[512];
  std::snprintf(line, sizeof line,
                "{\"pid\":%lu,\"handles\":%lld,\"handles_listed\":%lld,\"events_listed\":%lld,"
                "\"gdi_objects\":%lld,\"user_"
                "objects\":%lld,"
                "\"windows\":%lld,\"threads\":%lld,\"private_bytes\":%lld,"
                "\"private_usage\":%lld,\"working_set\":%lld}",
                client.id, handle_count, listed.all, listed.events,
                gdi_reported ? (long long)gdi : -1, user_reported ? (long long)user : -1,
                windows_of(client.id), client.threads, private_bytes(process),
                counted ? (long long)memory.PrivateUsage : -1,
                counted ? (long long)memory.WorkingSetSize : -1);
  CloseHandle(process);
  return line;
}

const char* go_on() {
  HWND tasks = FindWindowExW(HWND_MESSAGE, nullptr, L"SkiffStandInTasks", nullptr);
  if (!tasks || !PostMessageW(tasks, kGoOn, 0, 0)) return "\"no stand-in\"";
  return "\"ok\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: client_probe <image name>\n", stderr);
    return 2;
  }
  char command[64];
  while (std::fgets(command, sizeof command, stdin)) {
    command[std::strcspn(command, "\r\n")] = '\0';
    if (std::strcmp(command, "sample") == 0) {
      std::printf("%s\n", sample(argv[1]).c_str());
    } else if (std::strcmp(command, "go") == 0) {
      std::printf("%s\n", go_on());
    } else {
      std::printf("\"unknown command\"\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
