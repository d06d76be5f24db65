// The sniffer's signatures, above all its HTML rule, and the content-type choice built on it.
#include "assets/magic_sniffer.hpp"

#include <gtest/gtest.h>

#include "assets/content_type.hpp"

namespace corvanta::assets {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string sniffed(std::string_view body) {
  auto type = sniff_content_type(bytes_of(body));
  return type ? std::string(*type) : "<nothing>";
}

TEST(MagicSniffer, RecognisesEachHtmlOpeningFollowedByGreaterThanOrSpace) {
  for (std::string_view opening :
       {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
        "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"}) {
    std::string text(opening);
    EXPECT_EQ(sniffed(text + ">"), "text/html") << opening;
    EXPECT_EQ(sniffed(text + " x"), "text/html") << opening;
    // The byte after the opening must exist and be ">" or a space.
    EXPECT_EQ(sniffed(text), "<nothing>") << opening;
    EXPECT_EQ(sniffed(text + "\n"), "<nothing>") << opening;
    EXPECT_EQ(sniffed(text + "/"), "<nothing>") << opening;
  }
}

struct SniffCase {
  std::string_view body;
  std::string_view type;
};

const SniffCase kTextCases[] = {
    {"<!doctype html>\r\n<html lang=\"en\">", "text/html"},
    {"<Html><body>", "text/html"},
    {" \t\r\n\f<p>text</p>", "text/html"},
    {"<br>", "text/html"},
    {"<b>bold</b>", "text/html"},
    {"<!-- comment -->", "text/html"},
    {"<abbr>", "<nothing>"},
    {"<bdi>", "<nothing>"},
    {"<h2>", "<nothing>"},
    {"<svg width=\"206\">", "<nothing>"},
    {"\v<p>", "<nothing>"},
    {"x<p>", "<nothing>"},
    {".logo.vanilla:hover {", "<nothing>"},
    {"const { invoke } = window.__SKIFF__.core;", "<nothing>"},
    {"", "<nothing>"},
    {"<?xml version=\"1.0\"?><svg/>", "text/xml"},
    {"\n<?xml version=\"1.0\"?>", "text/xml"},
    {"#!/bin/sh\necho", "text/x-shellscript"},
    {"#! /usr/bin/env bash", "text/x-shellscript"},
    {"#!important", "<nothing>"},
};

TEST(MagicSniffer, TellsTheTextKinds) {
  for (const auto& c : kTextCases) EXPECT_EQ(sniffed(c.body), c.type) << c.body;
}

using namespace std::string_view_literals;

const SniffCase kBinaryCases[] = {
    {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
    {"\xFF\xD8\xFF\xE0\0\x10JFIF"sv, "image/jpeg"},
    {"GIF89a\x01\0"sv, "image/gif"},
    {"RIFF\x24\0\0\0WEBPVP8 "sv, "image/webp"},
    {"\0\0\0\x1C"
     "ftypavif"sv,
     "image/avif"},
    {"\0\0\1\0\1\0\x20\x20"sv, "image/vnd.microsoft.icon"},
    {"II*\0\x08\0\0\0"sv, "image/tiff"},
    {"ID3\x04\0"sv, "audio/mpeg"},
    {"\xFF\xFB\x90\x64"sv, "audio/mpeg"},
    {"OggS\0\x02"sv, "audio/ogg"},
    {"fLaC\0\0\0\x22"sv, "audio/x-flac"},
    {"RIFF\x24\0\0\0WAVEfmt "sv, "audio/wav"},
    {"\0\0\0\x20"
     "ftypisom"sv,
     "video/mp4"},
    {"\0\0\0\x14"
     "ftypqt  "sv,
     "video/quicktime"},
    {"\x1A\x45\xDF\xA3\x01\0\0\0\0\0\0\x1F\x42\x86\x81\x01\x42\x82\x84webm"sv, "video/webm"},
    {"RIFF\x24\0\0\0"
     "AVI LIST"sv,
     "video/x-msvideo"},
    {"wOF2\0\1\0\0"sv, "font/woff2"},
    {"wOFF\0\1\0\0"sv, "font/woff"},
    {"\0\1\0\0\0\x0F\0\x80"sv, "font/ttf"},
    {"OTTO\0\x0A"sv, "font/otf"},
    {"%PDF-1.7\n"sv, "application/pdf"},
    {"PK\x03\x04\x14\0\0\0\0\0"sv, "application/zip"},
    {"PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0\0\0\0\0\0\0\0\0\0\0\0\0\x13\0\0\0"
     "[Content_Types].xml....PK\x03\x04word/document.xml"sv,
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    {"\x1F\x8B\x08\0"sv, "application/gzip"},
    {"\xFD"
     "7zXZ\0\0"sv,
     "application/x-xz"},
    {"7z\xBC\xAF\x27\x1C\0\x04"sv, "application/x-7z-compressed"},
    {"Rar!\x1A\x07\x01\0"sv, "application/vnd.rar"},
    {"MZ\x90\0\x03\0"sv, "application/vnd.microsoft.portable-executable"},
    {"\x7F"
     "ELF\x02\x01\x01"sv,
     "application/x-executable"},
    {"\0asm\x01\0\0\0"sv, "application/wasm"},
};

TEST(MagicSniffer, RecognisesCommonBinarySignatures) {
  for (const auto& c : kBinaryCases) EXPECT_EQ(sniffed(c.body), c.type) << c.type;
}

TEST(MagicSniffer, ReadsTheTypeOfAZipWithAMimetypeEntry) {
  // A ZIP local file header is 30 bytes; the first entry's name follows, then its data.
  std::string zip = "PK\x03\x04" + std::string(26, '\0') + "mimetype";
  EXPECT_EQ(sniffed(zip + "application/vnd.oasis.opendocument.spreadsheet"),
            "application/vnd.oasis.opendocument.spreadsheet");
  EXPECT_EQ(sniffed(zip + "application/epub+zip"), "application/epub+zip");
  EXPECT_EQ(sniffed(zip + "text/plain"), "application/zip");
}

TEST(MagicSniffer, FindsTarByItsHeaderMagic) {
  std::string tar(512, '\0');
  tar.replace(0, 9, "notes.txt");
  tar.replace(257, 5, "ustar");
  EXPECT_EQ(sniffed(tar), "application/x-tar");
}

struct NameCase {
  std::string_view name;
  std::string_view type;
};

constexpr NameCase kNameCases[] = {
    {"data.bin", "application/octet-stream"},
    {"styles.css", "text/css"},
    {"a.less", "text/css"},
    {"a.sass", "text/css"},
    {"a.styl", "text/css"},
    {"table.csv", "text/csv"},
    {"index.html", "text/html"},
    {"favicon.ico", "image/vnd.microsoft.icon"},
    {"main.js", "text/javascript"},
    {"module.mjs", "text/javascript"},
    {"data.json", "application/json"},
    {"data.jsonld", "application/ld+json"},
    {"clip.mp4", "video/mp4"},
    {"letter.rtf", "application/rtf"},
    {"assets/skiff.svg", "image/svg+xml"},
    {"notes.txt", "text/plain"},
    {"picture.png", "text/html"},
    {"index", "text/html"},
    {"js", "text/javascript"},
    {"", "text/html"},
    {"folder.css/file", "text/html"},
    {"archive.tar.gz", "text/html"},
};

TEST(ContentType, NameTableLooksAtTheTextAfterTheLastDot) {
  for (const auto& c : kNameCases) EXPECT_EQ(content_type_for_name(c.name), c.type) << c.name;
}

struct ChoiceCase {
  std::string_view requested_name;
  std::string_view body;
  std::string_view type;
};

const ChoiceCase kChoiceCases[] = {
    // A name ending in ".svg" skips the sniffer.
    {"missing.svg", "<!doctype html>\r\n<html>", "image/svg+xml"},
    {"logo.svg", "<?xml version=\"1.0\"?>", "image/svg+xml"},
    // Otherwise what the sniffer recognises wins over the name.
    {"missing.css", "<!doctype html>\r\n<html>", "text/html"},
    {"picture.txt", "\x89PNG\r\n\x1A\n", "image/png"},
    {"feed.json", "<?xml version=\"1.0\"?>", "text/xml"},
    // And the name decides what the sniffer does not recognise.
    {"styles.css", ".logo { height: 6em; }", "text/css"},
    {"main.js", "const x = 1;", "text/javascript"},
    {"notes.txt", "plain words", "text/plain"},
    {"nothing/here", "plain words", "text/html"},
};

TEST(ContentType, ChoosesBetweenNameAndBody) {
  for (const auto& c : kChoiceCases) {
    EXPECT_EQ(choose_content_type(c.requested_name, bytes_of(c.body)), c.type) << c.requested_name;
  }
}

}  // namespace
}  // namespace corvanta::assets
