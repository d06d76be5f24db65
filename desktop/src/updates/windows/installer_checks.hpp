#pragma once
// The checks a downloaded installer passes before it runs: its SHA-256, and an Authenticode
// signature that verifies, chains to a trusted root and was made with the certificate that
// signed the running program.
#include <string>

#include "skiff/core/result.hpp"

namespace corvanta::updates::windows {

// The file's SHA-256 as 64 lower-case hex digits.
skiff::Result<std::string> sha256_of_file(const std::wstring& path);

// The encoded certificate that signed the file, when its signature verifies and chains to a
// root the system trusts; else the reason.
skiff::Result<std::string> signer_certificate(const std::wstring& path);

// Succeeds when `installer` is signed, as above, by the same certificate as `program`.
skiff::Result<> signed_like(const std::wstring& installer, const std::wstring& program);

}  // namespace corvanta::updates::windows
