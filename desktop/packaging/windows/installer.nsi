; The Windows installer of Corvanta ERP, built by make_installer.sh with makensis.
;
; Defines given by make_installer.sh: VERSION (the version text), VERSION_NUMERIC (a.b.c.d),
; INSTALL_FILES and REMOVE_FILES (the File and Delete lines of the staged program files),
; RUN_SIGNED (run_signed.exe), ICON (icon.ico), OUTFILE; SIGN_COMMAND when the installer and its
; uninstaller are to be signed.
;
; Command line: /S silent, /ALLUSERS per machine (administrators), /DESKTOPSHORTCUT,
; /D=FOLDER (last). The client, ending for an update, adds /UPDATE=HANDLE (its process's handle,
; inherited: the installer waits for its end) and /RELAUNCH (start it again once the installer
; ends, per user only). The uninstaller: /S silent, /PURGE also removes the user's data.
; Exit status: see the EXIT_* values below; each failure also writes a line to
; %TEMP%\corvanta-erp-setup.log.

Unicode true
Target amd64-unicode
ManifestDPIAware true
!pragma warning error all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "Sections.nsh"

!define PRODUCT "Corvanta ERP"
!define PUBLISHER "Corvanta"
!define IDENTIFIER "com.corvanta.erp"
!define EXE "corvanta-erp.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define LOG_FILE "$TEMP\corvanta-erp-setup.log"
; The program's main window, by which a running client is found.
!define WINDOW_CLASS "SkiffWindow"
!define SYNCHRONIZE 0x00100000
; A per-machine install folder's permissions, as Program Files has them: owned by the
; administrators, who and SYSTEM may do everything; users read and run; nothing inherited from
; the folder above (which, like C:\, may let every user write).
!define MACHINE_FOLDER_SDDL "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
!define EXIT_FAILED 2
; How long an update waits for the client that started it to end.
!ifndef CLIENT_END_WAIT_MS
  !define CLIENT_END_WAIT_MS 60000
!endif
; Per machine, the folder of the install folder where the runtime's bootstrapper runs.
!define RUNTIME_SETUP_FOLDER "webview2-setup"

; The WebView2 Runtime: registered when its client key holds a version ("pv") that is not empty
; and not 0.0.0.0, per machine (either registry view) or per user.
!define WEBVIEW2_CLIENT_KEY "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!ifndef WEBVIEW2_BOOTSTRAPPER_URL
  ; Microsoft's Evergreen bootstrapper.
  !define WEBVIEW2_BOOTSTRAPPER_URL "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
!endif
; The common name of the certificate that must have signed the bootstrapper, and the file
; description its version information must carry (as Microsoft's own deployment samples give it).
!ifndef WEBVIEW2_PUBLISHER
  !define WEBVIEW2_PUBLISHER "Microsoft Corporation"
!endif
!ifndef WEBVIEW2_DESCRIPTION
  !define WEBVIEW2_DESCRIPTION "Microsoft Edge WebView2 Update Setup"
!endif
!define WEBVIEW2_PAGE "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"

!define EXIT_RUNTIME_MISSING 3 ; the program is installed, the WebView2 Runtime is not
!define EXIT_CLIENT_RUNNING 4  ; nothing changed: the client is running (/UPDATE: did not end)
!define EXIT_NOT_ADMIN 5       ; nothing changed: /ALLUSERS without administrator rights
!define EXIT_SHARED_TEMP 6     ; nothing changed: run as SYSTEM or with the system's temporary folder
!define EXIT_FOLDER_NOT_EMPTY 7 ; nothing changed: a per-machine folder holding files of others
; The Windows Installer package, which installs for all users without NSIS's plug-ins.
!define MSI_NAME "corvanta-erp_${VERSION}_x64.msi"

!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND} "%1"'
  !uninstfinalize '${SIGN_COMMAND} "%1"'
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_NUMERIC}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright Corvanta"

Var PerMachine
Var Relaunch

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro Log TEXT
  Push "${TEXT}"
  Call WriteLog
!macroend

!macro LogFunction PREFIX
  ; Shows a line among the details and appends it, with the time, to the log file.
  Function ${PREFIX}WriteLog
    Exch $0
    Push $1
    Push $2
    DetailPrint $0
    ${GetTime} "" "L" $R1 $R2 $R3 $R4 $R5 $R6 $R7
    ClearErrors
    FileOpen $1 "${LOG_FILE}" a
    ${IfNot} ${Errors}
      FileSeek $1 0 END
      FileWrite $1 "$R3-$R2-$R1 $R5:$R6:$R7 ${PRODUCT} ${VERSION}: $0$\r$\n"
      FileClose $1
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro LogFunction ""
!insertmacro LogFunction "un."

!macro RefuseSharedTempFunction PREFIX
  ; NSIS unpacks its plug-ins (UserInfo, System, nsExec) into a new folder of $TEMP and runs them
  ; from there. As SYSTEM, $TEMP is C:\Windows\Temp, where every user may create files and
  ; folders first and so have their code run as SYSTEM; NSIS 3.08 does not guard against that.
  ; A folder of its own cannot be prepared and checked without a plug-in, so such a run ends
  ; here, before the first plug-in call, and names the package that installs for all users
  ; without them. SYSTEM is recognised by its profile folder, from the environment and the shell
  ; alike. The log line has no time: the time would take a plug-in.
  Function ${PREFIX}RefuseSharedTemp
    ReadEnvStr $0 USERPROFILE
    StrCpy $0 $0 "" -14
    StrCpy $1 $PROFILE "" -14
    ${If} $0 == "\systemprofile"
    ${OrIf} $1 == "\systemprofile"
    ${OrIf} $TEMP == "$WINDIR\Temp"
      ClearErrors
      FileOpen $0 "${LOG_FILE}" a
      ${IfNot} ${Errors}
        FileSeek $0 0 END
        FileWrite $0 "${PRODUCT} ${VERSION}: this setup does not run as SYSTEM or with \
          $WINDIR\Temp as its temporary folder; deployment tools install ${MSI_NAME}$\r$\n"
        FileClose $0
      ${EndIf}
      MessageBox MB_ICONSTOP "This setup does not run as SYSTEM or with $WINDIR\Temp as its \
        temporary folder, where other users could change the files it runs.$\r$\n$\r$\n\
        To install ${PRODUCT} for all users from a deployment tool, use the Windows Installer \
        package ${MSI_NAME}." /SD IDOK
      SetErrorLevel ${EXIT_SHARED_TEMP}
      Quit
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro RefuseSharedTempFunction ""
!insertmacro RefuseSharedTempFunction "un."

!macro ClientClosedFunction PREFIX
  ; Files of a running program cannot be replaced: the user is asked to close it, or a silent
  ; run ends without changing anything.
  Function ${PREFIX}EnsureClientClosed
    ${Do}
      FindWindow $0 "${WINDOW_CLASS}" "${PRODUCT}"
      ${If} $0 = 0
        Return
      ${EndIf}
      ${If} ${Silent}
        Push "${PRODUCT} is running: close it and run this again"
        Call ${PREFIX}WriteLog
        SetErrorLevel ${EXIT_CLIENT_RUNNING}
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is running.$\r$\n$\r$\nClose it, then choose Retry." IDRETRY retry
      SetErrorLevel ${EXIT_CLIENT_RUNNING}
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro ClientClosedFunction ""
!insertmacro ClientClosedFunction "un."

!macro ChooseScopeFunction PREFIX
  ; Per machine: the common folders, HKLM and administrator rights; per user otherwise.
  Function ${PREFIX}ChooseScope
    SetRegView 64
    ${If} $PerMachine = 1
      UserInfo::GetAccountType
      Pop $0
      ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Installing for all users needs administrator rights." /SD IDOK
        Push "installing for all users needs administrator rights"
        Call ${PREFIX}WriteLog
        SetErrorLevel ${EXIT_NOT_ADMIN}
        Quit
      ${EndIf}
      SetShellVarContext all
    ${Else}
      SetShellVarContext current
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro ChooseScopeFunction ""
!insertmacro ChooseScopeFunction "un."

Function RestrictMachineFolder
  ; Creates $INSTDIR with the machine folder's permissions, or puts them on the folder that is
  ; there (its files included), before anything is written into it.
  ${GetParent} "$INSTDIR" $0
  CreateDirectory "$0"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW( \
    w "${MACHINE_FOLDER_SDDL}", i 1, *p .r1, p 0) i .r0'
  ${If} $0 = 0
    Push "the install folder's permissions cannot be prepared"
    Goto failed
  ${EndIf}
  System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r2'
  System::Call 'kernel32::CreateDirectoryW(w "$INSTDIR", p r2) i .r0 ?e'
  Pop $3
  ${If} $0 = 0
  ${AndIf} $3 = 183 ; ERROR_ALREADY_EXISTS
    System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r4, *i .r5) i .r0'
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r5, *p .r6, *i .r5) i .r0'
    ; OWNER | DACL | PROTECTED_DACL, which also gives the files inside the folder's entries.
    System::Call 'advapi32::SetNamedSecurityInfoW(w "$INSTDIR", i 1, i 0x80000005, p r4, p 0, \
      p r6, p 0) i .r3'
    ${If} $3 = 0
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  System::Free $2
  System::Call 'kernel32::LocalFree(p r1)'
  ${If} $0 <> 0
    Return
  ${EndIf}
  Push "the permissions of $INSTDIR cannot be set (error $3)"
  failed:
  Call WriteLog
  SetErrorLevel ${EXIT_FAILED}
  Quit
FunctionEnd

Function RefuseOthersFiles
  ; A per-machine folder is trusted only when it is empty or holds this product as installed
  ; for the machine: files put into a folder of the user's choice before (a program, a library
  ; beside one, a webview2-setup folder) keep their own permissions, and what runs from there
  ; would run with the administrator's rights.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Return
  ${EndIf}
  FindFirst $0 $1 "$INSTDIR\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      ${Break}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  ${If} $1 == ""
    Return
  ${EndIf}
  MessageBox MB_ICONSTOP "$INSTDIR already holds files of another program.$\r$\n$\r$\n\
    Install ${PRODUCT} for all users into an empty folder, or into its own." /SD IDOK
  Push "$INSTDIR is not empty and holds no earlier installation for all users ($1)"
  Call WriteLog
  SetErrorLevel ${EXIT_FOLDER_NOT_EMPTY}
  Quit
FunctionEnd

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  Call EnsureClientClosed
  ${If} $PerMachine = 1
    Call RefuseOthersFiles
    Call RestrictMachineFolder
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${INSTALL_FILES}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  ; Run in place (_?=) so that a deployment tool waits for the end and gets the exit status.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SectionDesktopShortcut
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

Function .onInit
  Call RefuseSharedTemp
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/UPDATE=" $R1
  ${IfNot} ${Errors}
    Call WaitForClientEnd
  ${EndIf}
  StrCpy $Relaunch 0
  ClearErrors
  ${GetOptions} $R0 "/RELAUNCH" $R1
  ${IfNot} ${Errors}
    StrCpy $Relaunch 1
  ${EndIf}
  StrCpy $PerMachine 0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $PerMachine 1
  ${EndIf}
  Call ChooseScope
  ClearErrors
  ${GetOptions} $R0 "/DESKTOPSHORTCUT" $R1
  ${IfNot} ${Errors}
  ${OrIf} ${FileExists} "$DESKTOP\${PRODUCT}.lnk"
    !insertmacro SelectSection ${SectionDesktopShortcut}
  ${EndIf}
  ; /D= wins; otherwise an installed version is upgraded where it is.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $PerMachine = 1
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${EndIf}
  ${EndIf}
  Call EnsureClientClosed
FunctionEnd

Function WaitForClientEnd
  ; An update started by the client as it ends ($R1: the inherited handle of its process): the
  ; client's files can be replaced only once it has ended. Should it still run, nothing changes.
  System::Call 'kernel32::WaitForSingleObject(p R1, i ${CLIENT_END_WAIT_MS}) i .r0'
  System::Call 'kernel32::CloseHandle(p R1)'
  ${If} $0 = 0 ; WAIT_OBJECT_0
    Return
  ${EndIf}
  ${If} $0 = 258 ; WAIT_TIMEOUT
    Push "${PRODUCT} did not end: the update is not installed"
    Call WriteLog
    SetErrorLevel ${EXIT_CLIENT_RUNNING}
  ${Else}
    Push "the client's process cannot be waited on (/UPDATE=$R1): the update is not installed"
    Call WriteLog
    SetErrorLevel ${EXIT_FAILED}
  ${EndIf}
  Quit
FunctionEnd

Function RelaunchClient
  ; /RELAUNCH: the client that started the update starts again, the new version or, after a
  ; failed install, the old one. Per machine the installer runs with the administrator's
  ; rights, which the client would inherit.
  ${If} $Relaunch = 1
  ${AndIf} $PerMachine = 0
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
FunctionEnd

Function .onInstSuccess
  Call RelaunchClient
FunctionEnd

Function .onInstFailed
  Call RelaunchClient
FunctionEnd

Function FinishPageShow
  ; Per machine the installer runs with the administrator's rights, which the client would
  ; inherit: there the finish page offers no start.
  ${If} $PerMachine = 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function IsWebView2Registered
  ; Pushes 1 when the runtime is registered, else 0. Per machine only a runtime for every user
  ; counts: the installing administrator's own per-user runtime serves nobody else.
  StrCpy $1 0
  SetRegView 32
  ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT_KEY}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    SetRegView 64
    ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT_KEY}" "pv"
  ${EndIf}
  ${If} $PerMachine = 0
    ${If} $0 == ""
    ${OrIf} $0 == "0.0.0.0"
      ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT_KEY}" "pv"
    ${EndIf}
  ${EndIf}
  SetRegView 64
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    StrCpy $1 1
  ${EndIf}
  Push $1
FunctionEnd

Function RuntimeNotInstalled
  ; The reason is on the stack. The program stays installed and shows its own dialog at start.
  Exch $0
  Push "the WebView2 Runtime is not installed: $0"
  Call WriteLog
  MessageBox MB_ICONEXCLAMATION "The WebView2 Runtime could not be installed: $0.$\r$\n$\r$\n\
    ${PRODUCT} is installed, but it needs the runtime to start. Install it from \
    ${WEBVIEW2_PAGE} or ask your IT department." /SD IDOK
  SetErrorLevel ${EXIT_RUNTIME_MISSING}
  Pop $0
FunctionEnd

Function InstallRuntime
  ; Downloads the bootstrapper into the folder $R9 and runs it there through its checker.
  StrCpy $2 "$R9\MicrosoftEdgeWebview2Setup.exe"
  DetailPrint "Downloading the WebView2 Runtime from ${WEBVIEW2_BOOTSTRAPPER_URL}"
  System::Call \
    'urlmon::URLDownloadToFileW(p 0, w "${WEBVIEW2_BOOTSTRAPPER_URL}", w r2, i 0, p 0) i .r0'
  ${If} $0 <> 0
    IntFmt $0 "0x%08X" $0
    Push "the download from ${WEBVIEW2_BOOTSTRAPPER_URL} failed (error $0)"
    Call RuntimeNotInstalled
    Return
  ${EndIf}
  ; The downloaded bootstrapper runs only with Microsoft's valid signature, and only when it says
  ; it is the bootstrapper.
  File "/oname=$R9\run_signed.exe" "${RUN_SIGNED}"
  DetailPrint "Installing the WebView2 Runtime"
  nsExec::ExecToStack '"$R9\run_signed.exe" "$2" "${WEBVIEW2_PUBLISHER}" \
    "${WEBVIEW2_DESCRIPTION}" /silent /install'
  Pop $0
  Pop $1
  Delete "$2"
  ; The helper's line without its line break.
  ${Do}
    StrCpy $3 $1 1 -1
    ${If} $3 != "$\r"
    ${AndIf} $3 != "$\n"
      ${Break}
    ${EndIf}
    StrCpy $1 $1 -1
  ${Loop}
  ${If} $0 == 4
    ; Ran, but no revocation service could be reached: as Windows does, that is no refusal.
    Push "the WebView2 Runtime's installer ran without a revocation check: $1"
    Call WriteLog
  ${ElseIf} $0 != 0
    Push "its installer was not run or failed ($1)"
    Call RuntimeNotInstalled
    Return
  ${EndIf}
  Call IsWebView2Registered
  Pop $0
  ${If} $0 <> 1
    Push "its installer ran but registered no runtime"
    Call RuntimeNotInstalled
  ${EndIf}
FunctionEnd

Section "-WebView2 Runtime" SectionRuntime
  Call IsWebView2Registered
  Pop $0
  ${If} $0 = 1
    DetailPrint "The WebView2 Runtime is installed."
    Return
  ${EndIf}
  ; Where the bootstrapper and its checker run. NSIS 3.08's plug-ins folder lies, for an
  ; installer run as SYSTEM, in C:\Windows\Temp, where any user may put files first; per machine
  ; they run in a folder of the install folder, which only administrators and SYSTEM may write.
  ${If} $PerMachine = 1
    StrCpy $R9 "$INSTDIR\${RUNTIME_SETUP_FOLDER}"
    CreateDirectory "$R9"
  ${Else}
    InitPluginsDir
    StrCpy $R9 "$PLUGINSDIR"
  ${EndIf}
  Call InstallRuntime
  ${If} $PerMachine = 1
    RMDir /r "$R9"
  ${EndIf}
SectionEnd

; The uninstaller.

Section "un.${PRODUCT}" SectionUninstallProgram
  SectionIn RO
  Call un.EnsureClientClosed
  !include "${REMOVE_FILES}"
  RMDir /r "$INSTDIR\${RUNTIME_SETUP_FOLDER}"
  ${If} $EXEDIR == $INSTDIR
    ; Started in place (_?=, as the quiet uninstall command runs it, so that the caller waits and
    ; gets the exit status): its own file stays open while it runs.
    Call un.StartRemover
  ${Else}
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my data (log-in, settings and cache)" SectionPurge
  ; The web view's profile of the user who uninstalls.
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
SectionEnd

Function un.onInit
  Call un.RefuseSharedTemp
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CLEANUP=" $R1
  ${IfNot} ${Errors}
    Call un.RemoveAfterUninstaller
  ${EndIf}
  ; Installed per machine when the machine's entry names this folder.
  SetRegView 64
  StrCpy $PerMachine 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $PerMachine 1
  ${EndIf}
  Call un.ChooseScope
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PURGE" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPurge}
  ${EndIf}
  Call un.EnsureClientClosed
FunctionEnd

Function un.StartRemover
  ; Leaves the removal of this uninstaller's file and folder to a copy of it, run from the
  ; temporary folder once this process has ended. The copy waits on a handle of this process that
  ; it inherits: unlike a process id, which may name another process by the time the copy gets
  ; to it, the handle names this process until it is closed. A command script runs the copy,
  ; waits for its end, then deletes it and itself: a program's file can go only once the program
  ; has ended, so the last to go is one that Windows can delete while it runs.
  ; Renamed to what Windows runs; a rename never replaces a file that is there already.
  ClearErrors
  GetTempFileName $1
  Rename "$1" "$1.exe"
  GetTempFileName $2
  Rename "$2" "$2.cmd"
  ${If} ${Errors}
    Push "the uninstaller's folder is left: its remover could not be prepared"
    Call un.WriteLog
    Return
  ${EndIf}
  StrCpy $1 "$1.exe"
  StrCpy $2 "$2.cmd"
  CopyFiles /SILENT "$EXEPATH" "$1"
  System::Call 'kernel32::GetCurrentProcess() p .r3'
  System::Call 'kernel32::DuplicateHandle(p r3, p r3, p r3, *p .r0, i ${SYNCHRONIZE}, i 1, i 0)'
  ; The folder stands unquoted after _?=: the command script's own characters escaped.
  ${WordReplace} "$INSTDIR" "%" "%%" "+" $3
  ${WordReplace} "$3" "^" "^^" "+" $3
  ${WordReplace} "$3" "&" "^&" "+" $3
  FileOpen $4 "$2" w
  FileWrite $4 '@"$1" /S /CLEANUP=$0 _?=$3$\r$\n'
  FileWrite $4 '@del /f /q "$1"$\r$\n'
  ; Its last line: cmd reads the script a line at a time, so it may delete it.
  FileWrite $4 '@del /f /q "%~f0"$\r$\n'
  FileClose $4
  StrCpy $3 '"$SYSDIR\cmd.exe" /d /c ""$2""'
  System::Alloc 104 ; STARTUPINFOW
  Pop $4
  System::Call '*$4(i 104)'
  System::Alloc 24 ; PROCESS_INFORMATION
  Pop $5
  ; Handles inherited, no console window.
  System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 1, i 0x08000000, p 0, p 0, \
    p r4, p r5) i .r6'
  ${If} $6 <> 0
    System::Call '*$5(p .r6, p .r7)'
    System::Call 'kernel32::CloseHandle(p r6)'
    System::Call 'kernel32::CloseHandle(p r7)'
  ${EndIf}
  System::Free $4
  System::Free $5
  System::Call 'kernel32::CloseHandle(p r0)'
FunctionEnd

Function un.RemoveAfterUninstaller
  ; The copy started by an uninstaller that ran in place ($R1: the inherited handle of its
  ; process).
  System::Call 'kernel32::WaitForSingleObject(p R1, i -1)'
  System::Call 'kernel32::CloseHandle(p R1)'
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Quit
FunctionEnd
