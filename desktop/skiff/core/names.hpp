#pragma once
// Fixed texts shared by the shell and the scripts it injects into pages.
#include <string_view>

namespace skiff::names {

inline constexpr std::string_view kShellName = "Skiff";
inline constexpr std::string_view kShellVersion = "1.0.0";

// Custom scheme of the local origin (Windows: http://skiff.localhost, Linux: skiff://localhost).
inline constexpr std::string_view kAssetScheme = "skiff";
// Custom scheme of the call endpoint (Windows: http://ipc.localhost, Linux: ipc://localhost).
inline constexpr std::string_view kIpcScheme = "ipc";

// Headers of the call endpoint.
inline constexpr std::string_view kInvokeKeyHeader = "Skiff-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Skiff-Callback";
inline constexpr std::string_view kErrorHeader = "Skiff-Error";
inline constexpr std::string_view kReplyStatusHeader = "Skiff-Reply-Status";
// The calling document's id, sent with every call on both transports (page internals'
// documentId).
inline constexpr std::string_view kDocumentHeader = "Skiff-Document";
// Sent with a call that its document made while it was being left (from pagehide or unload).
inline constexpr std::string_view kDocumentLeavingHeader = "Skiff-Document-Leaving";

// Key of the invoke key in a message-channel message.
inline constexpr std::string_view kChannelInvokeKey = "__skiffInvokeKey";

// The shell's channel plug-in, and its internal channel-data command, exempt from the access
// check (30 characters).
inline constexpr std::string_view kChannelPlugin = "__skiff-channel__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__skiff-channel__|fetch";
static_assert(kChannelFetchCommand.size() == 30);
static_assert(kChannelFetchCommand.substr(7, kChannelPlugin.size()) == kChannelPlugin);

// Name of the WebKit script message handler that carries the message channel on Linux
// (window.webkit.messageHandlers.skiff), in the channel's own script world only.
inline constexpr std::string_view kScriptMessageHandler = "skiff";
// Linux: the DOM event by which the top document's window.ipc hands a message to that world.
inline constexpr std::string_view kChannelEvent = "skiff-channel-message";

// Page-side globals (read-only properties of window).
inline constexpr std::string_view kShellFlagGlobal = "isSkiff";
inline constexpr std::string_view kInternalsGlobal = "__SKIFF_INTERNALS__";
inline constexpr std::string_view kEventHelperGlobal = "__SKIFF_EVENT_HELPER__";
// The global page API object that the shell would install with its global-API setting on.
inline constexpr std::string_view kGlobalApiObject = "__SKIFF__";

// Window-level events as pages see them through the event plug-in.
inline constexpr std::string_view kCloseRequestedEvent = "skiff://close-requested";
inline constexpr std::string_view kDestroyedEvent = "skiff://destroyed";
inline constexpr std::string_view kDragDropEvent = "skiff://drag-drop";

}  // namespace skiff::names
