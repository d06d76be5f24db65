#include "assets/magic_sniffer.hpp"

#include <algorithm>
#include <array>

namespace corvanta::assets {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string_view as_text(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool has_at(Bytes body, std::size_t offset, std::string_view signature) {
  return body.size() >= offset + signature.size() &&
         as_text(body).substr(offset, signature.size()) == signature;
}

// A fixed byte sequence at a fixed offset.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// Container formats whose contents decide the type (ISO media, RIFF, Matroska, ZIP) come
// before this table, which would otherwise take them for their container.
constexpr std::array kSignatures = {
    // Images.
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "II*\0"sv, "image/tiff"},
    Signature{0, "MM\0*"sv, "image/tiff"},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "\xFF\x0A"sv, "image/jxl"},
    // Audio.
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "#!AMR"sv, "audio/amr"},
    // Video.
    Signature{0, "FLV\x01"sv, "video/x-flv"},
    Signature{0, "\0\0\1\xBA"sv, "video/mpeg"},
    Signature{0, "\0\0\1\xB3"sv, "video/mpeg"},
    // Fonts.
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    // Archives and compressed data.
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0,
              "\xFD"
              "7zXZ\0"sv,
              "application/x-xz"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{0, "\x04\x22\x4D\x18"sv, "application/x-lz4"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "MSCF"sv, "application/vnd.ms-cab-compressed"},
    // Executables.
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"},
    Signature{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
    Signature{0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"},
    Signature{0, "\xFE\xED\xFA\xCF"sv, "application/x-mach-binary"},
    Signature{0, "\xFE\xED\xFA\xCE"sv, "application/x-mach-binary"},
    Signature{0, "\0asm"sv, "application/wasm"},
    Signature{0, "dex\n"sv, "application/vnd.android.dex"},
    // Documents.
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "%!PS"sv, "application/postscript"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    Signature{0, "SQLite format 3\0"sv, "application/vnd.sqlite3"},
};

// ISO base media files: the brand after "ftyp" names the kind.
std::optional<std::string_view> iso_media_type(Bytes body) {
  if (!has_at(body, 4, "ftyp") || body.size() < 12) return std::nullopt;
  std::string_view brand = as_text(body).substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand.starts_with("3g")) return "video/3gpp";
  return "video/mp4";
}

std::optional<std::string_view> riff_type(Bytes body) {
  if (!has_at(body, 0, "RIFF")) return std::nullopt;
  if (has_at(body, 8, "WEBP")) return "image/webp";
  if (has_at(body, 8, "WAVE")) return "audio/wav";
  if (has_at(body, 8, "AVI ")) return "video/x-msvideo";
  return std::nullopt;
}

std::optional<std::string_view> matroska_type(Bytes body) {
  if (!has_at(body, 0, "\x1A\x45\xDF\xA3")) return std::nullopt;
  std::string_view head = as_text(body.first(std::min<std::size_t>(body.size(), 64)));
  return head.find("webm") != std::string_view::npos ? "video/webm" : "video/x-matroska";
}

// ZIP archives, and the documents stored as one: OpenDocument and EPUB name their type in an
// uncompressed first entry "mimetype"; Office Open XML files hold a part folder of their kind.
std::optional<std::string_view> zip_type(Bytes body) {
  if (!has_at(body, 0, "PK\x03\x04")) return std::nullopt;
  std::string_view text = as_text(body);
  if (has_at(body, 30, "mimetype")) {
    std::string_view rest = text.substr(38);
    for (std::string_view type :
         {"application/vnd.oasis.opendocument.text"sv,
          "application/vnd.oasis.opendocument.spreadsheet"sv,
          "application/vnd.oasis.opendocument.presentation"sv, "application/epub+zip"sv}) {
      if (rest.starts_with(type)) return type;
    }
  }
  std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), 8192));
  if (head.find("[Content_Types].xml") != std::string_view::npos ||
      head.find("_rels/.rels") != std::string_view::npos) {
    if (head.find("word/") != std::string_view::npos)
      return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    if (head.find("xl/") != std::string_view::npos)
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (head.find("ppt/") != std::string_view::npos)
      return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
  }
  return "application/zip";
}

// MPEG audio frames without a tag: a frame sync and a valid layer.
std::optional<std::string_view> mpeg_audio_type(Bytes body) {
  if (body.size() < 2 || body[0] != 0xFF) return std::nullopt;
  if (body[1] == 0xFB || body[1] == 0xF3 || body[1] == 0xF2) return "audio/mpeg";
  if (body[1] == 0xF1 || body[1] == 0xF9) return "audio/aac";
  return std::nullopt;
}

bool is_html_space(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(p) == lower(t);
         });
}

constexpr std::array<std::string_view, 17> kHtmlOpenings = {"<!DOCTYPE HTML",
                                                            "<HTML",
                                                            "<HEAD",
                                                            "<SCRIPT",
                                                            "<IFRAME",
                                                            "<H1",
                                                            "<DIV",
                                                            "<FONT",
                                                            "<TABLE",
                                                            "<A",
                                                            "<STYLE",
                                                            "<TITLE",
                                                            "<B",
                                                            "<BODY",
                                                            "<BR",
                                                            "<P",
                                                            "<!--"};

// The text kinds look past leading white space.
std::optional<std::string_view> text_type(Bytes body) {
  std::string_view text = as_text(body);
  std::size_t start = 0;
  while (start < text.size() && is_html_space(std::uint8_t(text[start]))) ++start;
  text.remove_prefix(start);

  for (std::string_view opening : kHtmlOpenings) {
    if (starts_with_ignoring_case(text, opening) && text.size() > opening.size() &&
        (text[opening.size()] == '>' || text[opening.size()] == ' ')) {
      return "text/html";
    }
  }
  if (text.starts_with("<?xml")) return "text/xml";
  if (text.starts_with("#!")) {
    std::string_view interpreter = text.substr(2);
    while (interpreter.starts_with(' ')) interpreter.remove_prefix(1);
    if (interpreter.starts_with('/')) return "text/x-shellscript";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body) {
  for (auto container : {iso_media_type, riff_type, matroska_type, zip_type, mpeg_audio_type}) {
    if (auto type = container(body)) return type;
  }
  for (const auto& signature : kSignatures) {
    if (has_at(body, signature.offset, signature.bytes)) return signature.type;
  }
  return text_type(body);
}

}  // namespace corvanta::assets
