#!/usr/bin/env python3
"""A program that runs from a folder others may write (the installer's signature checker runs
from the installer's temporary folder) imports only known DLLs: Windows loads those from the
system folder whatever lies beside the program, and looks for any other first in the program's
own folder, where a planted file would run before the program's first line.

    known_dlls_test.py OBJDUMP PROGRAM
"""
import subprocess
import sys

# The KnownDLLs of Windows 10 and 11 (HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\
# KnownDLLs), in lower case. API sets (api-ms-win-*) are resolved by the loader itself.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "ws2_32.dll",
}


def imported_dlls(objdump, program):
    listing = subprocess.run([objdump, "-p", program], capture_output=True, text=True,
                             check=True).stdout
    return [line.split(":", 1)[1].strip().lower() for line in listing.splitlines()
            if line.strip().startswith("DLL Name:")]


def main():
    objdump, program = sys.argv[1:3]
    imported = imported_dlls(objdump, program)
    unknown = [name for name in imported
               if name not in KNOWN_DLLS and not name.startswith("api-ms-win-")]
    if not imported or unknown:
        print(f"{program} imports DLLs that are not known DLLs: {', '.join(unknown) or 'none read'}")
        return 1
    print(f"{program} imports only known DLLs: {', '.join(imported)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
