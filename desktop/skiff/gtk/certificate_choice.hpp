#pragma once
// The questions of a server's request for a certificate that identifies the user: which
// certificate (one of the tokens' or one from a PKCS #12 file, with its password), and a
// token's PIN.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {

struct OfferedCertificate {
  std::string name;    // whom it names
  std::string issuer;  // who vouches for it
  std::string token;   // where it is
  GObjectRef<GTlsCertificate> certificate;
};

// Asks which certificate to show `host`: `chosen` gets it, or nothing when the user goes on
// without one (or the window goes, or the question is destroyed). Returns the question.
GtkWidget* ask_client_certificate(GtkWindow* parent, const std::string& host,
                                  std::vector<OfferedCertificate> offered,
                                  std::function<void(GTlsCertificate*)> chosen);

// Asks the PIN of the token that holds the certificate's key; nothing when the user cancels.
void ask_certificate_pin(GtkWindow* parent, GTlsPasswordFlags flags,
                         std::function<void(std::optional<std::string>)> answered);

}  // namespace skiff::gtk
