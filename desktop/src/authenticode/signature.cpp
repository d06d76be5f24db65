#include "authenticode/signature.hpp"

// softpub.h needs the declarations of windows.h first.
#include <softpub.h>

#include "authenticode/system_library.hpp"

namespace corvanta::authenticode {

namespace {

constexpr GUID kGenericVerify = WINTRUST_ACTION_GENERIC_VERIFY_V2;

struct Trust {
  decltype(&WinVerifyTrust) verify_trust;
  decltype(&WTHelperProvDataFromStateData) provider_data;
  decltype(&WTHelperGetProvSignerFromChain) provider_signer;
  decltype(&WTHelperGetProvCertFromChain) provider_certificate;
  decltype(&CertVerifyCertificateChainPolicy) verify_chain_policy;
};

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

LONG chain_policy_status(const Trust& api, PCCERT_CHAIN_CONTEXT chain, LPCSTR policy_id) {
  if (!chain) return CERT_E_CHAINING;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!api.verify_chain_policy(policy_id, chain, &policy, &status))
    return static_cast<LONG>(GetLastError());
  return static_cast<LONG>(status.dwError);
}

}  // namespace

bool available() {
  return trust() != nullptr;
}

Signature::Signature(const wchar_t* path, HANDLE file, DWORD revocation)
    : action_(kGenericVerify), status_(TRUST_E_PROVIDER_UNKNOWN) {
  const Trust* api = trust();
  if (!api) return;
  file_info_.cbStruct = sizeof file_info_;
  file_info_.pcwszFilePath = path;
  file_info_.hFile = file;
  data_.cbStruct = sizeof data_;
  data_.dwUIChoice = WTD_UI_NONE;
  data_.fdwRevocationChecks = revocation;
  if (revocation != WTD_REVOKE_NONE) data_.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
  data_.dwUnionChoice = WTD_CHOICE_FILE;
  data_.pFile = &file_info_;
  data_.dwStateAction = WTD_STATEACTION_VERIFY;
  status_ = api->verify_trust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  if (status_ != ERROR_SUCCESS) return;
  CRYPT_PROVIDER_DATA* provider = api->provider_data(data_.hWVTStateData);
  CRYPT_PROVIDER_SGNR* signer = provider ? api->provider_signer(provider, 0, FALSE, 0) : nullptr;
  CRYPT_PROVIDER_CERT* certificate = signer ? api->provider_certificate(signer, 0) : nullptr;
  if (!certificate) {
    status_ = TRUST_E_NOSIGNATURE;
    return;
  }
  chain_ = signer->pChainContext;
  status_ = chain_policy_status(*api, chain_, CERT_CHAIN_POLICY_AUTHENTICODE);
  if (status_ == ERROR_SUCCESS) certificate_ = certificate->pCert;
}

Signature::~Signature() {
  const Trust* api = trust();
  if (!api || data_.dwStateAction != WTD_STATEACTION_VERIFY) return;
  data_.dwStateAction = WTD_STATEACTION_CLOSE;
  api->verify_trust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
}

LONG Signature::chain_status(LPCSTR policy_id) const {
  const Trust* api = trust();
  return api ? chain_policy_status(*api, chain_, policy_id) : status_;
}

}  // namespace corvanta::authenticode
