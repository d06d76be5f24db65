#include "updates/windows/installer_checks.hpp"

#include <windows.h>
// bcrypt.h needs the declarations of windows.h first.
#include <bcrypt.h>

#include <cstdio>
#include <vector>

#include "authenticode/signature.hpp"
#include "authenticode/system_library.hpp"

namespace corvanta::updates::windows {

namespace {

using authenticode::load_system_function;

struct Hashing {
  decltype(&BCryptOpenAlgorithmProvider) open_provider;
  decltype(&BCryptCreateHash) create_hash;
  decltype(&BCryptHashData) hash_data;
  decltype(&BCryptFinishHash) finish_hash;
  decltype(&BCryptDestroyHash) destroy_hash;
  decltype(&BCryptCloseAlgorithmProvider) close_provider;
};

const Hashing* hashing() {
  static const Hashing* loaded = []() -> const Hashing* {
    static Hashing functions{};
    const wchar_t* name = L"bcrypt.dll";
    bool ok = load_system_function(name, "BCryptOpenAlgorithmProvider", functions.open_provider) &&
              load_system_function(name, "BCryptCreateHash", functions.create_hash) &&
              load_system_function(name, "BCryptHashData", functions.hash_data) &&
              load_system_function(name, "BCryptFinishHash", functions.finish_hash) &&
              load_system_function(name, "BCryptDestroyHash", functions.destroy_hash) &&
              load_system_function(name, "BCryptCloseAlgorithmProvider", functions.close_provider);
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

std::string hex_status(LONG status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

}  // namespace

skiff::Result<std::string> sha256_of_file(const std::wstring& path) {
  const Hashing* api = hashing();
  if (!api) return skiff::Failure{"bcrypt.dll cannot be loaded"};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return skiff::Failure{"cannot open the file (error " + std::to_string(GetLastError()) + ")"};
  BCRYPT_ALG_HANDLE provider = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = api->open_provider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 &&
            api->create_hash(provider, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
  std::vector<unsigned char> buffer(256 * 1024);
  while (ok) {
    DWORD read = 0;
    ok = ReadFile(file, buffer.data(), DWORD(buffer.size()), &read, nullptr);
    if (!ok || read == 0) break;
    ok = api->hash_data(hash, buffer.data(), read, 0) >= 0;
  }
  unsigned char digest[32] = {};
  ok = ok && api->finish_hash(hash, digest, sizeof digest, 0) >= 0;
  if (hash) api->destroy_hash(hash);
  if (provider) api->close_provider(provider, 0);
  CloseHandle(file);
  if (!ok) return skiff::Failure{"the file cannot be hashed"};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

skiff::Result<std::string> signer_certificate(const std::wstring& path) {
  if (!authenticode::available())
    return skiff::Failure{"the system's signature check cannot be loaded"};
  const authenticode::Signature signature(path.c_str(), nullptr, WTD_REVOKE_NONE);
  if (signature.status() != ERROR_SUCCESS)
    return skiff::Failure{"its signature does not verify (" + hex_status(signature.status()) + ")"};
  PCCERT_CONTEXT certificate = signature.signer_certificate();
  return std::string(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                     certificate->cbCertEncoded);
}

skiff::Result<> signed_like(const std::wstring& installer, const std::wstring& program) {
  auto own = signer_certificate(program);
  if (!own) return skiff::Failure{"the running program is not signed: " + own.error()};
  auto theirs = signer_certificate(installer);
  if (!theirs) return skiff::Failure{"the installer is refused: " + theirs.error()};
  if (*theirs != *own)
    return skiff::Failure{"the installer is signed by another certificate than the program"};
  return {};
}

}  // namespace corvanta::updates::windows
