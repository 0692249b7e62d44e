; Lirko's installer: one per build, for the current user, no administrator
; rights. tools/package.sh passes VERSION, ARCH (win32 or win64), STAGE (the
; folder of the program files), ICON and OUTFILE.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lirko"
!define CLASSES "Software\Classes"

Name "Lirko ${VERSION}"
OutFile "${OUTFILE}"
; Beside the user's other per-user programs; an upgrade finds the old folder.
InstallDir "$LOCALAPPDATA\Programs\Lirko"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Lirko ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Lirko"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Lirko ${VERSION} (${ARCH}) setup"
VIAddVersionKey "CompanyName" "The Lirko team"
VIAddVersionKey "LegalCopyright" "The Lirko team"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\lirko.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

; Installed for this user alone: nothing of the system's is replaced.
!define MUI_WELCOMEPAGE_TEXT "Setup will install Lirko ${VERSION} for you alone, in your own programs folder; no administrator rights are needed.$\r$\n$\r$\nInstalling over an older Lirko keeps your settings and playlists. If Lirko is running, choose Exit in its tray menu first.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The files the installer puts down, and so the ones the uninstaller takes away.
!macro LirkoFiles what
  !insertmacro ${what} "lirko.exe"
  !insertmacro ${what} "lirkospc.exe"
  !insertmacro ${what} "Blank.wav"
  !insertmacro ${what} "piffiles.zip"
  !insertmacro ${what} "README.txt"
!macroend
!macro PutFile name
  File "${STAGE}\${name}"
!macroend
!macro TakeFile name
  Delete "$INSTDIR\${name}"
!macroend

; What the program's own setup writes for the file associations, for this user.
!macro Associate ext class
  WriteRegStr HKCU "${CLASSES}\${ext}" "" "${class}"
!macroend
!macro ForEachExtension what
  !insertmacro ${what} ".lpl" "Lirko.Playlist"
  !insertmacro ${what} ".spc" "Lirko.SPCData"
  !insertmacro ${what} ".sp1" "Lirko.SPCData"
  !insertmacro ${what} ".sp2" "Lirko.SPCData"
  !insertmacro ${what} ".sp3" "Lirko.SPCData"
  !insertmacro ${what} ".sp4" "Lirko.SPCData"
  !insertmacro ${what} ".sp5" "Lirko.SPCData"
  !insertmacro ${what} ".sp6" "Lirko.SPCData"
  !insertmacro ${what} ".sp7" "Lirko.SPCData"
  !insertmacro ${what} ".sp8" "Lirko.SPCData"
  !insertmacro ${what} ".sp9" "Lirko.SPCData"
!macroend
; An extension is given back only while it still names our class.
!macro Dissociate ext class
  ReadRegStr $1 HKCU "${CLASSES}\${ext}" ""
  ${If} $1 == "${class}"
    DeleteRegValue HKCU "${CLASSES}\${ext}" ""
    DeleteRegKey /ifempty HKCU "${CLASSES}\${ext}"
  ${EndIf}
!macroend


Section "Lirko" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro LirkoFiles PutFile
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Lirko.lnk" "$INSTDIR\lirko.exe" "" "$INSTDIR\lirko.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lirko"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lirko.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Lirko team"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Associate Lirko with SPC and playlist files" SecAssociate
  !insertmacro ForEachExtension Associate
  WriteRegStr HKCU "${CLASSES}\Lirko.Playlist" "" "Lirké - Playlist"
  WriteRegStr HKCU "${CLASSES}\Lirko.SPCData" "" "Lirké - SPC File"
  ; As the program writes them: the path in lower case, %1 unquoted (the
  ; program takes its whole command line as one file name).
  StrCpy $0 '"$INSTDIR\lirko.exe" %1'
  System::Call "user32::CharLowerW(w r0 r0)"
  StrCpy $1 "$INSTDIR\lirko.exe,0"
  System::Call "user32::CharLowerW(w r1 r1)"
  WriteRegStr HKCU "${CLASSES}\Lirko.Playlist\shell\open\command" "" "$0"
  WriteRegStr HKCU "${CLASSES}\Lirko.Playlist\DefaultIcon" "" "$1"
  WriteRegStr HKCU "${CLASSES}\Lirko.SPCData\shell\open\command" "" "$0"
  WriteRegStr HKCU "${CLASSES}\Lirko.SPCData\DefaultIcon" "" "$1"
  System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"
SectionEnd

; Only what the installer put down goes: the user's settings (in the
; Windows folder, or beside the program when portable), playlists saved into
; the program's folder and the players' configuration files stay, and so
; does the folder while it holds any of them.
Function .onInit
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP "This is the 64-bit Lirko; this Windows needs the 32-bit one." /SD IDOK
      Abort
    ${EndIf}
  !endif
  ; A silent install takes /ASSOCIATE for what the ticked box does.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ASSOCIATE" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecAssociate} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro LirkoFiles TakeFile
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lirko.lnk"

  ; The associations go only while they open this copy.
  StrCpy $0 '"$INSTDIR\lirko.exe" %1'
  System::Call "user32::CharLowerW(w r0 r0)"
  ReadRegStr $2 HKCU "${CLASSES}\Lirko.SPCData\shell\open\command" ""
  ReadRegStr $3 HKCU "${CLASSES}\Lirko.Playlist\shell\open\command" ""
  ${If} $2 == $0
  ${OrIf} $3 == $0
    !insertmacro ForEachExtension Dissociate
    DeleteRegKey HKCU "${CLASSES}\Lirko.Playlist"
    DeleteRegKey HKCU "${CLASSES}\Lirko.SPCData"
    System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
