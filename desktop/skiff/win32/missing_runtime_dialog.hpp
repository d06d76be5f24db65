#pragma once
// The dialog that tells the user that no WebView2 runtime is installed and where to get one.

namespace skiff::win32 {

// The address of Microsoft's WebView2 runtime download page, linked from the dialog.
inline constexpr wchar_t kWebviewDownloadPage[] =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Shows the dialog, without owner, and returns when the user dismisses it (OK, Esc or the close
// box). A click on the link opens the download page in the default browser; the dialog stays.
void show_missing_runtime_dialog();

}  // namespace skiff::win32
