#include "updates/windows/installer_checks.hpp"

#include <windows.h>
// bcrypt.h, softpub.h and wintrust.h need the declarations of windows.h first.
#include <bcrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdio>
#include <vector>

#include "updates/windows/system_library.hpp"

namespace corvanta::updates::windows {

namespace {

struct Hashing {
  decltype(&BCryptOpenAlgorithmProvider) open_provider;
  decltype(&BCryptCreateHash) create_hash;
  decltype(&BCryptHashData) hash_data;
  decltype(&BCryptFinishHash) finish_hash;
  decltype(&BCryptDestroyHash) destroy_hash;
  decltype(&BCryptCloseAlgorithmProvider) close_provider;
};

struct Trust {
  decltype(&WinVerifyTrust) verify_trust;
  decltype(&WTHelperProvDataFromStateData) provider_data;
  decltype(&WTHelperGetProvSignerFromChain) provider_signer;
  decltype(&WTHelperGetProvCertFromChain) provider_certificate;
  decltype(&CertVerifyCertificateChainPolicy) verify_chain_policy;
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

const Trust* trust() {
  static const Trust* loaded = []() -> const Trust* {
    static Trust functions{};
    bool ok = load_system_function(L"wintrust.dll", "WinVerifyTrust", functions.verify_trust) &&
              load_system_function(L"wintrust.dll", "WTHelperProvDataFromStateData",
                                   functions.provider_data) &&
              load_system_function(L"wintrust.dll", "WTHelperGetProvSignerFromChain",
                                   functions.provider_signer) &&
              load_system_function(L"wintrust.dll", "WTHelperGetProvCertFromChain",
                                   functions.provider_certificate) &&
              load_system_function(L"crypt32.dll", "CertVerifyCertificateChainPolicy",
                                   functions.verify_chain_policy);
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

std::string hex_status(LONG status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

// The Authenticode chain policy over the signer's chain: Windows checks it inside
// WinVerifyTrust, but not every implementation of WinVerifyTrust refuses an untrusted root.
LONG chain_status(const Trust& api, PCCERT_CHAIN_CONTEXT chain) {
  if (!chain) return CERT_E_CHAINING;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!api.verify_chain_policy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy, &status))
    return static_cast<LONG>(GetLastError());
  return static_cast<LONG>(status.dwError);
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
  const Trust* api = trust();
  if (!api) return skiff::Failure{"the system's signature check cannot be loaded"};
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG status = api->verify_trust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  std::string encoded;
  if (status == ERROR_SUCCESS) {
    CRYPT_PROVIDER_DATA* provider = api->provider_data(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? api->provider_signer(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* certificate = signer ? api->provider_certificate(signer, 0) : nullptr;
    status = certificate ? chain_status(*api, signer->pChainContext) : TRUST_E_NOSIGNATURE;
    if (status == ERROR_SUCCESS)
      encoded.assign(reinterpret_cast<const char*>(certificate->pCert->pbCertEncoded),
                     certificate->pCert->cbCertEncoded);
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  api->verify_trust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (status != ERROR_SUCCESS)
    return skiff::Failure{"its signature does not verify (" + hex_status(status) + ")"};
  return encoded;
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
