#pragma once
// The Authenticode check of a signed file: WinVerifyTrust's generic verification, and the
// Authenticode chain policy over the signer's chain once more, since not every implementation of
// WinVerifyTrust refuses an untrusted root. What a caller accepts (whose name, which root, which
// certificate) is the caller's rule.
#include <windows.h>
// wintrust.h needs the declarations of windows.h first.
#include <wintrust.h>

namespace corvanta::authenticode {

// Whether the check's system functions (wintrust.dll, crypt32.dll) could be loaded from the system
// folder; they are loaded on the first call, whose failure GetLastError then tells.
bool available();

// One check of one file. The signer's certificate and chain stay valid while the object lives.
class Signature {
 public:
  // `file` is the file opened for reading, or nullptr to have the check open `path`. With
  // `revocation` other than WTD_REVOKE_NONE every certificate but the root is checked for
  // revocation.
  Signature(const wchar_t* path, HANDLE file, DWORD revocation);
  ~Signature();
  Signature(const Signature&) = delete;
  Signature& operator=(const Signature&) = delete;

  // ERROR_SUCCESS when the signature verifies and its chain passes the Authenticode policy; else
  // the status that refused it.
  LONG status() const { return status_; }

  // The signer's certificate, when status() is ERROR_SUCCESS.
  PCCERT_CONTEXT signer_certificate() const { return certificate_; }

  // The signer's chain under another chain policy (CERT_CHAIN_POLICY_MICROSOFT_ROOT...).
  LONG chain_status(LPCSTR policy_id) const;

 private:
  WINTRUST_FILE_INFO file_info_{};
  WINTRUST_DATA data_{};
  GUID action_;
  LONG status_;
  PCCERT_CONTEXT certificate_ = nullptr;
  PCCERT_CHAIN_CONTEXT chain_ = nullptr;
};

}  // namespace corvanta::authenticode
