// Runs a downloaded program only when its Authenticode signature is intact, chains to a root the
// system trusts, was made by the expected publisher and its certificates are not revoked (a
// signer named "Microsoft Corporation" counts only under one of Microsoft's own roots), and
// when the file's own version information says it is the expected program. The installer runs
// the WebView2 Runtime's bootstrapper through it.
//
//   run_signed PROGRAM PUBLISHER DESCRIPTION [ARGUMENT...]
//
// PUBLISHER is the common name of the signing certificate ("Microsoft Corporation"), DESCRIPTION
// the file description its version information must carry. Revocation is checked online; when
// no revocation service can be reached the check goes on without it, as Windows' own checks do,
// and the exit status says so. The file stays open, shared for reading only, from the check until
// the program has ended, so nobody can replace it in between. Prints one line on standard output
// and exits with:
//   0  the program ran and exited with 0
//   1  refused: no signature, a broken, untrusted or revoked one, another publisher's, Microsoft's
//      name under another root, or a file that describes itself as another program
//   2  the program could not be started, or it exited with another status (in the line)
//   3  wrong arguments
//   4  as 0, but the certificates' revocation could not be checked (no revocation service)
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "authenticode/signature.hpp"
#include "authenticode/system_library.hpp"
#include "opener/windows_path_rules.hpp"
#include "skiff/core/platform/windows/text.hpp"

namespace {

constexpr int kRan = 0;
constexpr int kRefused = 1;
constexpr int kFailed = 2;
constexpr int kUsage = 3;
constexpr int kRanWithoutRevocationCheck = 4;

std::string utf8(const std::wstring& text) {
  return skiff::to_utf8(text);
}

// wintrust.dll, crypt32.dll and version.dll are not known DLLs: imported, they would be looked for
// first beside this program, in the installer's temporary folder, which for an installer run as
// SYSTEM lies under C:\Windows\Temp, where any local user may put files. They are loaded from the
// system folder only, before anything of theirs runs: the signature check loads its own, and
// these, for the signer's name and the version information, are loaded here.
struct FileFunctions {
  decltype(&CertGetNameStringW) certificate_name;
  decltype(&GetFileVersionInfoSizeW) version_info_size;
  decltype(&GetFileVersionInfoW) version_info;
  decltype(&VerQueryValueW) version_value;
};

std::optional<FileFunctions> load_file_functions() {
  using corvanta::authenticode::load_system_function;
  FileFunctions functions{};
  if (!corvanta::authenticode::available() ||
      !load_system_function(L"crypt32.dll", "CertGetNameStringW", functions.certificate_name) ||
      !load_system_function(L"version.dll", "GetFileVersionInfoSizeW",
                            functions.version_info_size) ||
      !load_system_function(L"version.dll", "GetFileVersionInfoW", functions.version_info) ||
      !load_system_function(L"version.dll", "VerQueryValueW", functions.version_value)) {
    return std::nullopt;
  }
  return functions;
}

// The name that any trusted root may put on a certificate; only Microsoft's roots make it true.
constexpr wchar_t kMicrosoftPublisher[] = L"Microsoft Corporation";

// What the check found: its status and, when it succeeded, the signer certificate's common name
// and, for a signer in Microsoft's name, whether the chain ends at one of Microsoft's roots.
struct Verdict {
  LONG status = 0;
  std::wstring signer;
  LONG microsoft_root = ERROR_SUCCESS;
};

Verdict verify(const FileFunctions& functions, HANDLE file, const wchar_t* path, DWORD revocation) {
  const corvanta::authenticode::Signature signature(path, file, revocation);
  Verdict verdict;
  verdict.status = signature.status();
  if (verdict.status == ERROR_SUCCESS) {
    wchar_t name[256] = {};
    functions.certificate_name(signature.signer_certificate(), CERT_NAME_ATTR_TYPE, 0,
                               const_cast<char*>(szOID_COMMON_NAME), name, 256);
    verdict.signer = name;
    // Microsoft's root policy: the chain's root carries one of Microsoft's root keys.
    if (verdict.signer == kMicrosoftPublisher) {
      verdict.microsoft_root = signature.chain_status(CERT_CHAIN_POLICY_MICROSOFT_ROOT);
    }
  }
  return verdict;
}

// The file descriptions of the file's version information, one per language it carries.
std::vector<std::wstring> file_descriptions(const FileFunctions& functions, const wchar_t* path) {
  DWORD ignored = 0;
  const DWORD size = functions.version_info_size(path, &ignored);
  std::vector<unsigned char> info(size);
  if (size == 0 || !functions.version_info(path, 0, size, info.data())) return {};
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translations = nullptr;
  UINT bytes = 0;
  if (!functions.version_value(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &bytes)) {
    return {};
  }
  std::vector<std::wstring> descriptions;
  for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription",
                  translations[i].language, translations[i].code_page);
    wchar_t* text = nullptr;
    UINT length = 0;
    if (functions.version_value(info.data(), name, reinterpret_cast<void**>(&text), &length) &&
        length > 0) {
      descriptions.emplace_back(text);
    }
  }
  return descriptions;
}

// A description (of any language) other than the expected one; an empty one when there is none.
const std::wstring* other_description(const std::vector<std::wstring>& descriptions,
                                      const std::wstring& expected) {
  static const std::wstring none;
  if (descriptions.empty()) return &none;
  for (const std::wstring& description : descriptions) {
    if (description != expected) return &description;
  }
  return nullptr;
}

// Runs the program; its exit status, or nothing when it could not be started.
std::optional<DWORD> run(const wchar_t* program, int argc, wchar_t** argv) {
  std::u16string command_line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) command_line += u' ';
    command_line += corvanta::opener::windows_path_rules::quote_argument(
        reinterpret_cast<const char16_t*>(argv[i]));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, reinterpret_cast<wchar_t*>(command_line.data()), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("could not start the program (error %lu)\n", GetLastError());
    return std::nullopt;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::printf("usage: run_signed PROGRAM PUBLISHER DESCRIPTION [ARGUMENT...]\n");
    return kUsage;
  }
  // Every library this process loads from now on comes from the system folder.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const std::optional<FileFunctions> functions = load_file_functions();
  if (!functions) {
    std::printf("refused: the system's signature check cannot be loaded (error %lu)\n",
                GetLastError());
    return kRefused;
  }
  const wchar_t* program = argv[1];
  const std::wstring publisher = argv[2];
  const std::wstring description = argv[3];
  HANDLE file = CreateFileW(program, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("refused: cannot open %s (error %lu)\n", utf8(program).c_str(), GetLastError());
    return kRefused;
  }
  Verdict verdict = verify(*functions, file, program, WTD_REVOKE_WHOLECHAIN);
  // Revocation that cannot be checked (no revocation service answers) is no refusal.
  const bool revocation_checked = verdict.status != CERT_E_REVOCATION_FAILURE;
  if (!revocation_checked) verdict = verify(*functions, file, program, WTD_REVOKE_NONE);
  const std::vector<std::wstring> descriptions = file_descriptions(*functions, program);
  int outcome = kRefused;
  if (verdict.status != ERROR_SUCCESS) {
    std::printf("refused: the signature does not verify (0x%08lX)\n",
                static_cast<unsigned long>(verdict.status));
  } else if (verdict.signer != publisher) {
    std::printf("refused: signed by \"%s\", not by \"%s\"\n", utf8(verdict.signer).c_str(),
                utf8(publisher).c_str());
  } else if (verdict.microsoft_root != ERROR_SUCCESS) {
    std::printf(
        "refused: signed in the name \"%s\" under a root that is not Microsoft's (0x%08lX)\n",
        utf8(verdict.signer).c_str(), static_cast<unsigned long>(verdict.microsoft_root));
  } else if (const std::wstring* other = other_description(descriptions, description)) {
    std::printf("refused: the file describes itself as \"%s\", not as \"%s\"\n",
                utf8(*other).c_str(), utf8(description).c_str());
  } else {
    // The program's own name first, then the arguments after the description.
    argv[3] = argv[1];
    const std::optional<DWORD> status = run(program, argc - 3, argv + 3);
    if (!status) {
      outcome = kFailed;
    } else {
      std::printf("the program ran and exited with status 0x%08lX%s\n", *status,
                  revocation_checked ? ""
                                     : "; the revocation of its certificates could not be checked "
                                       "(no revocation service answered)");
      outcome = *status != 0 ? kFailed : revocation_checked ? kRan : kRanWithoutRevocationCheck;
    }
  }
  CloseHandle(file);
  return outcome;
}
