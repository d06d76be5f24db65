#include "skiff/gtk/failure_kind.hpp"

namespace skiff::gtk {

namespace {

// GIO's error codes (gioenums.h) that a network load reports.
enum GioErrorCode {
  kGioTimedOut = 24,
  kGioHostNotFound = 28,
  kGioHostUnreachable = 37,
  kGioNetworkUnreachable = 38,
  kGioConnectionRefused = 39,
  kGioProxyFailed = 40,
  kGioConnectionClosed = 44,
  kGioNotConnected = 45,
};

// GTlsError: the server required a certificate of the client.
constexpr int kTlsCertificateRequired = 5;

// GResolverError: the name does not exist / no name server could be asked.
constexpr int kResolverNotFound = 0;
constexpr int kResolverTemporaryFailure = 1;

// WebKitNetworkError codes that say the transport failed.
constexpr int kWebKitNetworkTransport = 300;
constexpr int kWebKitNetworkFailed = 399;

std::optional<FailureKind> gio_failure(int code) {
  switch (code) {
    case kGioTimedOut:
      return FailureKind::timed_out;
    case kGioHostNotFound:
      return FailureKind::host_not_found;
    case kGioNetworkUnreachable:
    case kGioNotConnected:
      return FailureKind::offline;
    case kGioConnectionRefused:
    case kGioConnectionClosed:
      return FailureKind::refused;
    case kGioHostUnreachable:
    case kGioProxyFailed:
      return FailureKind::unreachable;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<FailureKind> failure_kind_of_glib_error(std::string_view domain, int code) {
  if (domain == "g-io-error-quark") return gio_failure(code);
  if (domain == "g-tls-error-quark") {
    if (code == kTlsCertificateRequired) return FailureKind::certificate_required;
    return FailureKind::certificate;
  }
  if (domain == "g-resolver-error-quark") {
    if (code == kResolverNotFound) return FailureKind::host_not_found;
    if (code == kResolverTemporaryFailure) return FailureKind::offline;
    return FailureKind::unreachable;
  }
  if (domain == "WebKitNetworkError" &&
      (code == kWebKitNetworkTransport || code == kWebKitNetworkFailed))
    return FailureKind::unreachable;
  return std::nullopt;
}

}  // namespace skiff::gtk
