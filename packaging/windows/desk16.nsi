; The Windows installer of Desk16, made by scripts/package --windows with makensis:
;   makensis -DVERSION=1.0.0 -DSTAGE=DIR -DOUT=FILE packaging/windows/desk16.nsi
; STAGE holds the installed tree (cmake --install of the Windows build) and, beside it,
; installed-files.nsh and removed-files.nsh, the lines that install and remove each of its files
; by name, so that the uninstaller removes exactly what was installed and nothing else.
;
; For this user (the default, no administrator) into %LOCALAPPDATA%\Programs\Desk16, or for
; every user (administrator) into Program Files; silently with /S and /CurrentUser or /AllUsers.
; A Start menu entry starts desk16w.exe, which opens no console; the uninstaller is registered in
; Apps (Add or remove programs) for that user or for the machine.
; A 64-bit installer, as the program is: it runs where desk16.exe can.
Target amd64-unicode
SetCompressor /SOLID lzma

!define APP "Desk16"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh

Name "${APP}"
OutFile "${OUT}"
BrandingText "${APP} ${VERSION}"
!define MUI_ICON "${STAGE}\desk16.ico"
!define MUI_UNICON "${STAGE}\desk16.ico"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The Desk16 developers"
VIAddVersionKey "LegalCopyright" "The Desk16 developers"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Desk16"
  !include "${STAGE}\..\installed-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\desk16w.exe" "" "$INSTDIR\desk16.ico" 0
  ; SHCTX: this user's registry or the machine's, as the install mode is.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Desk16 developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\desk16.ico"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "https://desk16.org/"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
      '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
      '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; The files and folders installed, and nothing else: a file the user put in $INSTDIR stays, and
; so does the folder holding it. What desk16 keeps for the user (%LOCALAPPDATA%\Desk16, the
; shots in Pictures) is the user's, and is left.
Section "Uninstall"
  Delete "$SMPROGRAMS\${APP}.lnk"
  !include "${STAGE}\..\removed-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; A per-user install may have made the user's Programs folder (the known folder of programs
  ; installed for one user): removed too when nothing else is in it.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    RMDir "$INSTDIR\.."
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
