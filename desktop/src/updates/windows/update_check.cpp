#include "updates/windows/update_check.hpp"

#include <windows.h>

#include "updates/windows/http_get.hpp"
#include "updates/windows/installer_checks.hpp"

namespace corvanta::updates::windows {

namespace {

using Kind = CheckOutcome::Kind;

CheckOutcome outcome(Kind kind, std::string reason, std::optional<Feed> feed = std::nullopt) {
  return {kind, std::move(feed), L"", std::move(reason)};
}

std::uint64_t file_size(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string error_text(std::string_view what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// Fetches the rest of the installer into `partial`, which holds the start of the same file (the
// name carries its SHA-256) from an earlier attempt; a server that ignores the range sends the
// whole file again. Nothing when all of it is there; else the outcome to report.
std::optional<CheckOutcome> download(const Feed& feed, const std::wstring& partial) {
  std::uint64_t have = file_size(partial);
  if (have > feed.size) {
    DeleteFileW(partial.c_str());
    have = 0;
  }
  if (have == feed.size) return std::nullopt;
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return outcome(Kind::unreachable, error_text("the download cannot be written"));
  bool started = false;
  bool too_large = false;
  bool write_failed = false;
  auto answer = http_get(feed.installer, have, [&](const HttpAnswer& answer, auto piece) {
    if (!started) {
      started = true;
      if (!answer.partial) have = 0;
      LARGE_INTEGER position;
      position.QuadPart = LONGLONG(have);
      write_failed = !SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file);
    }
    if (have + piece.size() > feed.size) too_large = true;
    DWORD done = 0;
    if (!too_large && !write_failed)
      write_failed = !WriteFile(file, piece.data(), DWORD(piece.size()), &done, nullptr) ||
                     done != piece.size();
    have += done;
    return !too_large && !write_failed;
  });
  CloseHandle(file);
  // An attempt that brought nothing leaves nothing.
  if (file_size(partial) == 0) DeleteFileW(partial.c_str());
  if (!answer) return outcome(Kind::unreachable, "the installer: " + answer.error());
  if (answer->status == 416) {
    // The server holds no such range: the partial file is not the start of its file.
    DeleteFileW(partial.c_str());
    return outcome(Kind::unreachable, "the installer: the server refused to resume the download");
  }
  if (answer->status != 200 && answer->status != 206)
    return outcome(Kind::unreachable,
                   "the installer: the server answered HTTP " + std::to_string(answer->status));
  if (write_failed) return outcome(Kind::unreachable, error_text("the download cannot be written"));
  if (too_large || file_size(partial) != feed.size) {
    std::string reason = too_large ? "the installer is larger than the feed's " +
                                         std::to_string(feed.size) + " bytes"
                                   : "the installer is " + std::to_string(file_size(partial)) +
                                         " bytes, not the feed's " + std::to_string(feed.size);
    DeleteFileW(partial.c_str());
    return outcome(Kind::refused, std::move(reason));
  }
  return std::nullopt;
}

// The installer's hash and signature; the file is deleted when either does not match.
std::optional<std::string> refusal_of(const Feed& feed, const std::wstring& installer,
                                      const std::wstring& program) {
  auto hash = sha256_of_file(installer);
  std::optional<std::string> refusal;
  if (!hash)
    refusal = "the installer cannot be read: " + hash.error();
  else if (*hash != feed.sha256)
    refusal = "the installer's SHA-256 is " + *hash + ", not the feed's " + feed.sha256;
  else if (auto signature = signed_like(installer, program); !signature)
    refusal = signature.error();
  if (refusal) DeleteFileW(installer.c_str());
  return refusal;
}

// Deletes the downloads of other releases: an older installer, or a partial file of a feed that
// has moved on.
void delete_other_downloads(const std::wstring& folder, const std::wstring& partial,
                            const std::wstring& installer) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\corvanta-erp-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring path = folder + L"\\" + found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && path != partial &&
        path != installer)
      DeleteFileW(path.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

CheckOutcome check_for_update(const CheckSettings& settings) {
  std::string body;
  bool feed_too_large = false;
  auto answer = http_get(settings.feed, 0, [&](const HttpAnswer&, std::span<const char> piece) {
    feed_too_large = body.size() + piece.size() > kMaxFeedSize;
    if (!feed_too_large) body.append(piece.data(), piece.size());
    return !feed_too_large;
  });
  if (!answer) return outcome(Kind::unreachable, "the feed: " + answer.error());
  if (answer->status != 200)
    return outcome(Kind::unreachable,
                   "the feed: the server answered HTTP " + std::to_string(answer->status));
  if (feed_too_large) return outcome(Kind::refused, "the feed is larger than 64 KiB");
  auto feed = read_feed(body, settings.feed, settings.transport);
  if (!feed) return outcome(Kind::refused, feed.error());

  switch (decide(settings.mode, settings.running, *feed, settings.notified)) {
    case UpdateAction::none: {
      // Said once per check: a feed that names this version or an older one.
      std::string reason = compare_precedence(feed->version, settings.running) <= 0
                               ? "the feed's Corvanta ERP " + feed->version.to_string() +
                                     " is not newer than this one"
                               : "";
      return outcome(Kind::nothing, std::move(reason), std::move(*feed));
    }
    case UpdateAction::notify:
      return outcome(Kind::notify, "", std::move(*feed));
    case UpdateAction::download:
      break;
  }
  // An unsigned program installs no update at all: nothing is fetched for it.
  if (auto own = signer_certificate(settings.program); !own)
    return outcome(Kind::refused,
                   "the running program is not signed, so it installs no update: " + own.error(),
                   std::move(*feed));

  const std::wstring stem =
      settings.folder + L"\\corvanta-erp-" + std::wstring(feed->sha256.begin(), feed->sha256.end());
  const std::wstring partial = stem + L".partial";
  const std::wstring installer = stem + L"-setup.exe";
  delete_other_downloads(settings.folder, partial, installer);
  if (file_size(installer) == 0) {
    if (auto failed = download(*feed, partial)) {
      failed->feed = std::move(*feed);
      return *failed;
    }
    if (!MoveFileExW(partial.c_str(), installer.c_str(), MOVEFILE_REPLACE_EXISTING))
      return outcome(Kind::unreachable, error_text("the download cannot be kept"),
                     std::move(*feed));
  }
  if (auto refusal = refusal_of(*feed, installer, settings.program))
    return outcome(Kind::refused, std::move(*refusal), std::move(*feed));
  CheckOutcome ready = outcome(Kind::ready, "", std::move(*feed));
  ready.installer = installer;
  return ready;
}

}  // namespace corvanta::updates::windows
