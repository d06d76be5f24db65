#pragma once
// The running Windows version as the kernel reports it. RtlGetVersion is not subject to the
// compatibility shims that make GetVersionEx report an older version to programs whose manifest
// does not declare the newer one.

namespace skiff::win32 {

struct WindowsVersion {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long build = 0;
};

WindowsVersion windows_version();

}  // namespace skiff::win32
