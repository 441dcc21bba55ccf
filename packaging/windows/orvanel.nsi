; The Windows installer: a 64-bit installer (a 32-bit one would not run under a 64-bit-only Wine,
; and the app is 64-bit anyway) that puts the app folder into Program Files, adds a Start-menu
; shortcut, an uninstaller and the entry in "Apps & features".
;
; makensis -DAPPDIR=<the portable folder> -DVERSION=<x.y.z> -DICON=<orvanel.ico> -DOUTFILE=<setup.exe>
;          -DSIZE_KB=<size> -DUNINSTALL_LIST=<file> orvanel.nsi
; UNINSTALL_LIST names every installed file and folder (Delete and RMDir lines, deepest first),
; so that the uninstaller removes exactly what was installed and never a folder's other contents,
; wherever the user chose to install.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define NAME "Orvanel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} ${VERSION} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence; bundled content under its own licences"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvanel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${APPDIR}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define BOARD_PROGID "Orvanel.OpenBoard"
!macro BoardExtension EXT
    WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${BOARD_PROGID}" ""
    ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
    StrCmp $0 "" 0 +2
        WriteRegStr HKLM "Software\Classes\${EXT}" "" "${BOARD_PROGID}"
!macroend
; Takes back only what the installer added: another program's association stays.
!macro un.BoardExtension EXT
    DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${BOARD_PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithProgids"
    ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
    StrCmp $0 "${BOARD_PROGID}" 0 +2
        DeleteRegValue HKLM "Software\Classes\${EXT}" ""
    DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}"
!macroend

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File /r "${APPDIR}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\orvanel.exe" "" "$INSTDIR\orvanel.exe" 0
    ; The caregiver's way in: the app with its set-up window open.
    CreateShortcut "$SMPROGRAMS\${NAME} Set-up.lnk" "$INSTDIR\orvanel.exe" "--setup" "$INSTDIR\orvanel.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvanel.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KB, for the size "Apps & features" shows.
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

    ; Open Board files (.obf boards, .obz board sets) open in Orvanel, which offers to import them
    ; in its set-up window. Orvanel becomes the default only where no other program is; otherwise
    ; it is one of the file's "Open with" programs.
    WriteRegStr HKLM "Software\Classes\${BOARD_PROGID}" "" "Open Board file"
    WriteRegStr HKLM "Software\Classes\${BOARD_PROGID}\DefaultIcon" "" "$INSTDIR\orvanel.exe,0"
    WriteRegStr HKLM "Software\Classes\${BOARD_PROGID}\shell\open\command" "" '"$INSTDIR\orvanel.exe" "%1"'
    !insertmacro BoardExtension ".obf"
    !insertmacro BoardExtension ".obz"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$SMPROGRAMS\${NAME} Set-up.lnk"
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !insertmacro un.BoardExtension ".obf"
    !insertmacro un.BoardExtension ".obz"
    DeleteRegKey HKLM "Software\Classes\${BOARD_PROGID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
