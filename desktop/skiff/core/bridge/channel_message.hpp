#pragma once
// The message channel: a page's call posted as one JSON object, and the scripts that answer
// it in the page.
#include <cstdint>
#include <string>
#include <string_view>

#include "skiff/core/ipc.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/url.hpp"

namespace skiff::bridge {

// Decodes {"cmd", "callback", "error", "payload", "options": {"headers",
// "customProtocolIpcBlocked"}, <invoke key>} posted by the document at `document_url`; the
// call request, or the decoder's message. A payload marked "application/octet-stream" in the
// options' headers is an array of byte values.
Result<CallRequest> decode_channel_message(std::string_view message, const Url& document_url);

// The script that writes a decoder's message to the page's console.
std::string console_error_script(std::string_view message);

// The script that hands a reply to the page bridge under the call's callback or error id, in
// the calling document only (`document`: the id the call carried).
std::string channel_reply_script(const Reply& reply, std::string_view document,
                                 std::uint32_t callback, std::uint32_t error);

}  // namespace skiff::bridge
