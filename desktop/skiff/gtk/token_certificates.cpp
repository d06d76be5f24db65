#include "skiff/gtk/token_certificates.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>

#include "skiff/core/log/log.hpp"

namespace skiff::gtk {

namespace {

constexpr unsigned kNotTheUsers = GNUTLS_PKCS11_OBJ_FLAG_MARK_CA |
                                  GNUTLS_PKCS11_OBJ_FLAG_MARK_TRUSTED |
                                  GNUTLS_PKCS11_OBJ_FLAG_MARK_DISTRUSTED;

std::string text_of(gnutls_pkcs11_obj_t object, gnutls_pkcs11_obj_info_t which) {
  char text[256];
  size_t size = sizeof text;
  if (gnutls_pkcs11_obj_get_info(object, which, text, &size) < 0) return "";
  return std::string(text, size > 0 && text[size - 1] == '\0' ? size - 1 : size);
}

// The key beside a certificate has the certificate's id: its URI is the certificate's with
// the other object type.
std::string private_key_uri_of(std::string uri) {
  constexpr std::string_view kCertificate = "type=cert";
  auto at = uri.find(kCertificate);
  if (at == std::string::npos) return uri + ";type=private";
  return uri.replace(at, kCertificate.size(), "type=private");
}

}  // namespace

std::vector<TokenCertificate> token_certificates() {
  gnutls_pkcs11_obj_t* objects = nullptr;
  unsigned count = 0;
  int status =
      gnutls_pkcs11_obj_list_import_url4(&objects, &count, "pkcs11:", GNUTLS_PKCS11_OBJ_FLAG_CRT);
  if (status < 0) {
    log::warn("certificates", std::string("the tokens' certificates could not be listed: ") +
                                  gnutls_strerror(status));
    return {};
  }
  std::vector<TokenCertificate> found;
  for (unsigned i = 0; i < count; ++i) {
    unsigned flags = 0;
    char* url = nullptr;
    if (gnutls_pkcs11_obj_get_flags(objects[i], &flags) >= 0 && !(flags & kNotTheUsers) &&
        gnutls_pkcs11_obj_export_url(objects[i], GNUTLS_PKCS11_URL_GENERIC, &url) >= 0) {
      found.push_back(TokenCertificate{url, private_key_uri_of(url),
                                       text_of(objects[i], GNUTLS_PKCS11_OBJ_TOKEN_LABEL)});
      gnutls_free(url);
    }
    gnutls_pkcs11_obj_deinit(objects[i]);
  }
  gnutls_free(objects);
  return found;
}

}  // namespace skiff::gtk
