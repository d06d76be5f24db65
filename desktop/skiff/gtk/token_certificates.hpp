#pragma once
// The certificates on the user's PKCS #11 tokens (smart cards, software tokens), as the
// modules that p11-kit is configured with list them.
#include <string>
#include <vector>

namespace skiff::gtk {

struct TokenCertificate {
  std::string certificate_uri;  // PKCS #11 URIs
  std::string private_key_uri;
  std::string token;  // the token's label
};

// The certificates that may identify the user: authorities and trust anchors are left out.
// Reading them needs no PIN; using the key may.
std::vector<TokenCertificate> token_certificates();

}  // namespace skiff::gtk
