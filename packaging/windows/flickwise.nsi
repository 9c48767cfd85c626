; The Windows installer. scripts/release.sh builds it with
;   makensis -DVERSION=1.0.1 -DDIST=<dist folder> -DDOCS=<folder with README.txt, LICENSE and the two pictures> -DOUTFILE=<setup.exe> flickwise.nsi
; Silent use: setup.exe /S [/NO64] [/NO32] [/VST64=DIR] [/VST32=DIR] [/D=DIR]
;   /NO64, /NO32     leave out the 64-bit or the 32-bit plug-ins
;   /VST64=, /VST32= the VST folders (no spaces; the pages take any folder)
;   /D=              where the uninstaller, README and licence go (last, as NSIS wants it)

Unicode true
SetCompressor /SOLID lzma
; Reproducible: the installer must not carry the build machine's file times.
SetDateSave off
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Flickwise"

Name "Flickwise ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Flickwise"
BrandingText "Grimbolt"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "Grimbolt"
VIAddVersionKey /LANG=1033 "ProductName" "Flickwise"
VIAddVersionKey /LANG=1033 "FileDescription" "Flickwise ${VERSION} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 Grimbolt. MIT licence."

Var Vst64Dir
Var Vst32Dir

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${DOCS}/LICENSE"
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless64
!define MUI_DIRECTORYPAGE_VARIABLE $Vst64Dir
!define MUI_PAGE_HEADER_TEXT "64-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 64-bit host looks for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit plug-ins go into this folder. Choose the VST 2 folder of your 64-bit host."
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless32
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Dir
!define MUI_PAGE_HEADER_TEXT "32-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 32-bit host looks for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 32-bit plug-ins go into this folder. Choose the VST 2 folder of your 32-bit host."
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; RMDir without /r only removes an empty folder: a user's own files keep it.
!macro RemovePlugins DIR CREATED
  ${If} ${DIR} != ""
    Delete "${DIR}\flickwise_stereo.dll"
    Delete "${DIR}\flickwise_mono.dll"
    ${If} ${CREATED} == 1
      RMDir "${DIR}"
    ${EndIf}
  ${EndIf}
!macroend

!macro RemoveUninstaller DIR
  Delete "${DIR}\README.txt"
  Delete "${DIR}\editor.png"
  Delete "${DIR}\waveforms.png"
  Delete "${DIR}\LICENSE"
  Delete "${DIR}\uninstall.exe"
  RMDir "${DIR}"
!macroend

; Installs one bitness's DLLs and remembers the folder, and whether it was ours.
!macro InstallPlugins BITS DIR
  ${If} ${FileExists} "${DIR}\*.*"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Vst${BITS}Created" 0
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Vst${BITS}Created" 1
  ${EndIf}
  SetOutPath "${DIR}"
  File "${DIST}/win${BITS}/flickwise_stereo.dll"
  File "${DIST}/win${BITS}/flickwise_mono.dll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst${BITS}Dir" "${DIR}"
!macroend

; An upgrade first takes away what the earlier install put where, so that a
; folder or a bitness chosen then and not now leaves nothing behind.
Section "-Remove the earlier install"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Dir"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst64Created"
  !insertmacro RemovePlugins $0 $1
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Dir"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst32Created"
  !insertmacro RemovePlugins $0 $1
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    !insertmacro RemoveUninstaller $0
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section "64-bit plug-ins" Sec64
  !insertmacro InstallPlugins 64 $Vst64Dir
SectionEnd

Section "32-bit plug-ins" Sec32
  !insertmacro InstallPlugins 32 $Vst32Dir
SectionEnd

Section "-Uninstaller"
  SetOutPath "$INSTDIR"
  File "${DOCS}/README.txt"
  File "${DOCS}/editor.png"
  File "${DOCS}/waveforms.png"
  File "${DOCS}/LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Flickwise ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Grimbolt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec64} "The stereo and mono VST 2 plug-ins for 64-bit hosts."
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec32} "The stereo and mono VST 2 plug-ins for 32-bit hosts (and hosts that bridge them)."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function SkipUnless64
  ${IfNot} ${SectionIsSelected} ${Sec64}
    Abort
  ${EndIf}
FunctionEnd

Function SkipUnless32
  ${IfNot} ${SectionIsSelected} ${Sec32}
    Abort
  ${EndIf}
FunctionEnd

; The 64-bit registry view, where 64-bit Windows lists its programs.
Function .onInit
  ${If} ${RunningX64}
    SetRegView 64
    StrCpy $Vst64Dir "$PROGRAMFILES64\VSTPlugins"
  ${Else}
    ; No 64-bit host can run here.
    !insertmacro UnselectSection ${Sec64}
    !insertmacro SetSectionFlag ${Sec64} ${SF_RO}
  ${EndIf}
  StrCpy $Vst32Dir "$PROGRAMFILES32\VSTPlugins"
  ; An upgrade offers the folders of the earlier install.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Dir"
  StrCmp $0 "" +2
  StrCpy $Vst64Dir $0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Dir"
  StrCmp $0 "" +2
  StrCpy $Vst32Dir $0

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/VST64=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst64Dir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/VST32=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst32Dir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NO64" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${Sec64}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NO32" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${Sec32}
  ${EndIf}
FunctionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Dir"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst64Created"
  !insertmacro RemovePlugins $0 $1
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Dir"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst32Created"
  !insertmacro RemovePlugins $0 $1
  !insertmacro RemoveUninstaller $INSTDIR
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
