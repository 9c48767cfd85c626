; The Windows installer. scripts/release.sh builds it with
;   makensis -DVERSION=1.0.1 -DDIST=<dist folder> -DDOCS=<folder with README.txt, LICENSE and the two pictures> -DOUTFILE=<setup.exe> flickwise.nsi
; Silent use: setup.exe /S [/NO64] [/NO32] [/VST64=DIR] [/VST32=DIR] [/D=DIR]
;   /NO64, /NO32     leave out the 64-bit or the 32-bit plug-ins
;   /VST64=, /VST32= the VST folders; quotes around the value or the whole switch
;                    are taken away, forward slashes read as backslashes
;   /D=              where the uninstaller, README and licence go (last, unquoted, as NSIS wants it)
; Every folder is checked before anything is written: a full path, writable,
; the two VST folders different, and no file there in the way that this
; installer did not put there. A failure is a message (silent: exit code 2 and
; the message on the standard error), with nothing written.
;
; What the installer wrote is recorded in its uninstall entry with each file's
; SHA-256; an upgrade and the uninstaller remove a file only while it is
; unchanged, so that nothing of the user's is ever overwritten or deleted.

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
!include WinMessages.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Flickwise"
; NSIS's own code for "aborted by the installer".
!define REFUSED 2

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
; The first folder that a check found wrong, as one sentence; "" when all are right.
Var Problem
; The topmost folder each install made on its way to its folder, "" when it was there.
Var Created64
Var Created32
Var CreatedDocs
; What the uninstaller's page lists.
Var RemovalText

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${DOCS}/LICENSE"

!define MUI_PAGE_CUSTOMFUNCTION_SHOW ComponentsShow
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless64
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE Leave64
!define MUI_DIRECTORYPAGE_VARIABLE $Vst64Dir
!define MUI_PAGE_HEADER_TEXT "64-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 64-bit host looks for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit plug-ins go into this folder. Choose the VST 2 folder of your 64-bit host."
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless32
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE Leave32
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Dir
!define MUI_PAGE_HEADER_TEXT "32-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 32-bit host looks for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 32-bit plug-ins go into this folder. Choose the VST 2 folder of your 32-bit host. It must not be the 64-bit folder: both hold files of the same names."
!insertmacro MUI_PAGE_DIRECTORY

; Always shown and always last, so that the button that starts the copy is
; always the one that reads Install.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DocumentsShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDocuments
!define MUI_PAGE_HEADER_TEXT "Folder for the documents and the uninstaller"
!define MUI_PAGE_HEADER_SUBTEXT "Where README.txt, the licence, the pictures and uninstall.exe go."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts README.txt, LICENSE, the two pictures and the uninstaller into this folder. Click Install to start."
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$RemovalText"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------- helpers

; Functions that the installer and the uninstaller both need: NSIS wants the
; uninstaller's copies named un.*.
!macro SharedFunctions UN
; In: the path on the stack. Out: its SHA-256 as lower-case hex, "" when it cannot be read.
Function ${UN}FileHash
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $8 ""
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r1'
  ${If} $1 P<> -1
    ; PROV_RSA_AES, CRYPT_VERIFYCONTEXT; CALG_SHA_256.
    System::Call 'advapi32::CryptAcquireContextW(*p .r2, p 0, p 0, i 24, i 0xF0000000) i .r3'
    ${If} $3 <> 0
      System::Call 'advapi32::CryptCreateHash(p r2, i 0x800C, p 0, i 0, *p .r4) i .r3'
      ${If} $3 <> 0
        System::Alloc 65536
        Pop $5
        ${Do}
          System::Call 'kernel32::ReadFile(p r1, p r5, i 65536, *i .r6, p 0) i .r3'
          ${If} $3 = 0
            StrCpy $6 -1
            ${Break}
          ${EndIf}
          ${IfThen} $6 = 0 ${|} ${Break} ${|}
          System::Call 'advapi32::CryptHashData(p r4, p r5, i r6, i 0)'
        ${Loop}
        ${If} $6 = 0
          System::Call 'advapi32::CryptGetHashParam(p r4, i 2, p r5, *i 32, i 0) i .r3'
          ${If} $3 <> 0
            ${For} $6 0 31
              IntOp $7 $5 + $6
              System::Call '*$7(&i1 .r7)'
              IntOp $7 $7 & 0xFF
              IntFmt $7 "%02x" $7
              StrCpy $8 "$8$7"
            ${Next}
          ${EndIf}
        ${EndIf}
        System::Free $5
        System::Call 'advapi32::CryptDestroyHash(p r4)'
      ${EndIf}
      System::Call 'advapi32::CryptReleaseContext(p r2, i 0)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $8
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; In: a folder and the topmost folder that the install created on its way
; (pushed in that order). Removes the folders from the one up to that one
; while they are empty; a folder that holds anything stays, and so do its parents.
Function ${UN}RemoveCreatedFolders
  Exch $1
  Exch
  Exch $0
  Push $2
  ${If} $1 != ""
    ${Do}
      ClearErrors
      RMDir $0
      ${IfThen} ${Errors} ${|} ${Break} ${|}
      ${IfThen} $0 == $1 ${|} ${Break} ${|}
      ${GetParent} $0 $2
      ${IfThen} $2 == $0 ${|} ${Break} ${|}
      ${IfThen} $2 == "" ${|} ${Break} ${|}
      StrCpy $0 $2
    ${Loop}
  ${EndIf}
  Pop $2
  Pop $0
  Pop $1
FunctionEnd
!macroend
!insertmacro SharedFunctions ""
!insertmacro SharedFunctions "un."

; Deletes DIR\FILE when it is what the entry says the install put there.
!macro RemoveIfOurs UN DIR FILE TAG
  ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "Hash${TAG}"
  ${If} $R8 != ""
  ${AndIf} ${FileExists} "${DIR}\${FILE}"
    Push "${DIR}\${FILE}"
    Call ${UN}FileHash
    Pop $R9
    ${If} $R9 == $R8
      Delete "${DIR}\${FILE}"
    ${Else}
      DetailPrint "Kept ${DIR}\${FILE}: it changed after it was installed."
    ${EndIf}
  ${EndIf}
!macroend

; Everything the entry records, and the entry itself.
!macro RemoveRecordedInstall UN
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "Vst64Dir"
  ${If} $R0 != ""
    !insertmacro RemoveIfOurs "${UN}" $R0 flickwise_stereo.dll 64Stereo
    !insertmacro RemoveIfOurs "${UN}" $R0 flickwise_mono.dll 64Mono
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "Vst64Created"
    Push $R0
    Push $R1
    Call ${UN}RemoveCreatedFolders
  ${EndIf}
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "Vst32Dir"
  ${If} $R0 != ""
    !insertmacro RemoveIfOurs "${UN}" $R0 flickwise_stereo.dll 32Stereo
    !insertmacro RemoveIfOurs "${UN}" $R0 flickwise_mono.dll 32Mono
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "Vst32Created"
    Push $R0
    Push $R1
    Call ${UN}RemoveCreatedFolders
  ${EndIf}
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
    !insertmacro RemoveIfOurs "${UN}" $R0 README.txt Readme
    !insertmacro RemoveIfOurs "${UN}" $R0 LICENSE License
    !insertmacro RemoveIfOurs "${UN}" $R0 editor.png EditorPicture
    !insertmacro RemoveIfOurs "${UN}" $R0 waveforms.png WaveformsPicture
    !insertmacro RemoveIfOurs "${UN}" $R0 uninstall.exe Uninstaller
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallCreated"
    Push $R0
    Push $R1
    Call ${UN}RemoveCreatedFolders
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
!macroend

; Quotes out, forward slashes read as backslashes, spaces and a trailing
; backslash trimmed, and "." and ".." resolved for a full path. In and out: $0.
Function NormaliseFolder
  Push $1
  Push $2
  Push $3
  StrCpy $1 ""
  StrLen $3 $0
  ${For} $2 0 $3
    StrCpy $R9 $0 1 $2
    ${If} $R9 == '"'
      ; dropped
    ${ElseIf} $R9 == "/"
      StrCpy $1 "$1\"
    ${Else}
      StrCpy $1 "$1$R9"
    ${EndIf}
  ${Next}
  ; Trim spaces at both ends.
  ${Do}
    StrCpy $R9 $1 1
    ${IfThen} $R9 != " " ${|} ${Break} ${|}
    StrCpy $1 $1 "" 1
  ${Loop}
  ${Do}
    StrCpy $R9 $1 1 -1
    ${IfThen} $R9 != " " ${|} ${Break} ${|}
    StrCpy $1 $1 -1
  ${Loop}
  Call IsFullPath
  ${If} $R9 == 1
    System::Call 'kernel32::GetFullPathNameW(w r1, i ${NSIS_MAX_STRLEN}, w .r2, p 0) i .r3'
    ${IfThen} $3 <> 0 ${|} StrCpy $1 $2 ${|}
  ${EndIf}
  ; C:\ keeps its backslash: C: alone means the drive's current folder.
  StrLen $3 $1
  ${If} $3 > 3
    StrCpy $R9 $1 1 -1
    ${IfThen} $R9 == "\" ${|} StrCpy $1 $1 -1 ${|}
  ${EndIf}
  StrCpy $0 $1
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $R9 = 1 when $1 is a full path: C:\... or \\server\share...
Function IsFullPath
  Push $2
  StrCpy $R9 0
  StrCpy $2 $1 2 1
  ${If} $2 == ":\"
    StrCpy $2 $1 1
    ${If} $2 S>= "A"
    ${AndIf} $2 S<= "z"
      StrCpy $R9 1
    ${EndIf}
  ${EndIf}
  StrCpy $2 $1 2
  ${If} $2 == "\\"
    StrCpy $2 $1 1 2
    ${If} $2 != ""
    ${AndIf} $2 != "\"
    ${AndIf} $2 != "?"
    ${AndIf} $2 != "."
      StrCpy $R9 1
    ${EndIf}
  ${EndIf}
  Pop $2
FunctionEnd

; Checks one folder before anything is written. In: $0 the folder (normalised
; on the way), $1 what it is for ("the 64-bit VST folder (/VST64=)"). Sets
; $Problem to a sentence when the folder cannot be used.
Function CheckFolder
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 $1
  Call NormaliseFolder
  StrCpy $1 $0
  ${If} $0 == ""
    StrCpy $Problem "$4 is empty. Give a full path, such as C:\Program Files\VSTPlugins."
  ${Else}
    Call IsFullPath
    ${If} $R9 != 1
      StrCpy $Problem "$4 $\"$0$\" is not a full path. Give one such as C:\Program Files\VSTPlugins."
    ${Else}
      ; The nearest folder that exists: the probe file goes there, as the
      ; folders below it would be created there.
      StrCpy $2 $0
      ${Do}
        ${If} ${FileExists} "$2\*.*"
          ${Break}
        ${ElseIf} ${FileExists} "$2"
          StrCpy $Problem "$4 $\"$0$\" cannot be made: $2 is a file, not a folder."
          ${Break}
        ${EndIf}
        ${GetParent} $2 $3
        ${If} $3 == ""
        ${OrIf} $3 == $2
          StrCpy $Problem "$4 $\"$0$\" is on a drive that does not exist."
          ${Break}
        ${EndIf}
        StrCpy $2 $3
      ${Loop}
      ${If} $Problem == ""
        StrCpy $3 "$2\flickwise-setup-probe.tmp"
        ClearErrors
        FileOpen $R9 $3 w
        ${If} ${Errors}
          StrCpy $Problem "$4 $\"$0$\" cannot be written: $2 is read-only or needs rights you do not have."
        ${Else}
          FileClose $R9
          Delete $3
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Sets $Problem when DIR\FILE is there and is not the file the recorded install put there.
!macro CheckNotForeign DIR FILE TAG
  ${If} $Problem == ""
  ${AndIf} ${FileExists} "${DIR}\${FILE}"
    ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "Hash${TAG}"
    ReadRegStr $R7 HKLM "${UNINSTALL_KEY}" "${DIR_VALUE}"
    StrCpy $R9 ""
    ${If} $R8 != ""
    ${AndIf} $R7 == "${DIR}"
      Push "${DIR}\${FILE}"
      Call FileHash
      Pop $R9
    ${EndIf}
    ${If} $R9 == ""
    ${OrIf} $R9 != $R8
      StrCpy $Problem "${DIR}\${FILE} is there already and was not put there by this setup. Move it away, or choose another folder."
    ${EndIf}
  ${EndIf}
!macroend

Function CheckFiles64
  !define DIR_VALUE Vst64Dir
  !insertmacro CheckNotForeign $Vst64Dir flickwise_stereo.dll 64Stereo
  !insertmacro CheckNotForeign $Vst64Dir flickwise_mono.dll 64Mono
  !undef DIR_VALUE
FunctionEnd

Function CheckFiles32
  !define DIR_VALUE Vst32Dir
  !insertmacro CheckNotForeign $Vst32Dir flickwise_stereo.dll 32Stereo
  !insertmacro CheckNotForeign $Vst32Dir flickwise_mono.dll 32Mono
  !undef DIR_VALUE
FunctionEnd

Function CheckFilesDocuments
  !define DIR_VALUE InstallLocation
  !insertmacro CheckNotForeign $INSTDIR README.txt Readme
  !insertmacro CheckNotForeign $INSTDIR LICENSE License
  !insertmacro CheckNotForeign $INSTDIR editor.png EditorPicture
  !insertmacro CheckNotForeign $INSTDIR waveforms.png WaveformsPicture
  !insertmacro CheckNotForeign $INSTDIR uninstall.exe Uninstaller
  !undef DIR_VALUE
FunctionEnd

; Silent: the message on the standard error, for the script that ran setup.
Function Refuse
  MessageBox MB_ICONSTOP|MB_OK "$Problem" /SD IDOK
  ${If} ${Silent}
    System::Call 'kernel32::GetStdHandle(i -12) p .r0'
    ${If} $0 P<> 0
    ${AndIf} $0 P<> -1
      ; As UTF-8, which the scripts that run setup read.
      StrCpy $1 "flickwise setup: $Problem$\r$\n"
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r2'
      System::Alloc $2
      Pop $3
      System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p r3, i r2, p 0, p 0)'
      IntOp $2 $2 - 1
      System::Call 'kernel32::WriteFile(p r0, p r3, i r2, *i, p 0)'
      System::Free $3
    ${EndIf}
  ${EndIf}
FunctionEnd

; The topmost folder of DIR that is not there yet, "" when DIR is. In: $0. Out: $1.
Function FirstMissingFolder
  Push $2
  StrCpy $1 ""
  StrCpy $2 $0
  ${DoUntil} ${FileExists} "$2\*.*"
    StrCpy $1 $2
    ${GetParent} $2 $2
    ${IfThen} $2 == "" ${|} ${Break} ${|}
  ${Loop}
  Pop $2
FunctionEnd

; ---------------------------------------------------------------- sections

; An upgrade first takes away what the earlier install put where (while it
; is unchanged), so that a folder or a bitness chosen then and not now leaves
; nothing behind.
Section "-Remove the earlier install"
  !insertmacro RemoveRecordedInstall ""
SectionEnd

; Copies one bitness's DLLs; the entry is written once everything is in place.
!macro InstallPlugins BITS DIR
  StrCpy $0 ${DIR}
  Call FirstMissingFolder
  StrCpy $Created${BITS} $1
  ClearErrors
  SetOutPath "${DIR}"
  File "${DIST}/win${BITS}/flickwise_stereo.dll"
  File "${DIST}/win${BITS}/flickwise_mono.dll"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "${DIR}\flickwise_stereo.dll"
  ${OrIfNot} ${FileExists} "${DIR}\flickwise_mono.dll"
    StrCpy $Problem "Could not write the ${BITS}-bit plug-ins into ${DIR}."
  ${EndIf}
!macroend

Section "64-bit plug-ins" Sec64
  StrCpy $Created64 ""
  ${If} $Problem == ""
    !insertmacro InstallPlugins 64 $Vst64Dir
  ${EndIf}
SectionEnd

Section "32-bit plug-ins" Sec32
  StrCpy $Created32 ""
  ${If} $Problem == ""
    !insertmacro InstallPlugins 32 $Vst32Dir
  ${EndIf}
SectionEnd

; Records one installed file's hash.
!macro Record DIR FILE TAG
  Push "${DIR}\${FILE}"
  Call FileHash
  Pop $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Hash${TAG}" $0
!macroend

Section "-Documents, uninstaller and entry"
  ${If} $Problem == ""
    StrCpy $0 $INSTDIR
    Call FirstMissingFolder
    StrCpy $CreatedDocs $1
    ClearErrors
    SetOutPath "$INSTDIR"
    File "${DOCS}/README.txt"
    File "${DOCS}/editor.png"
    File "${DOCS}/waveforms.png"
    File "${DOCS}/LICENSE"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    ${OrIfNot} ${FileExists} "$INSTDIR\README.txt"
      StrCpy $Problem "Could not write the documents and the uninstaller into $INSTDIR."
    ${EndIf}
  ${EndIf}
  ${If} $Problem != ""
    ; Take back what this run copied before the failure: no entry, no half install.
    ${If} ${SectionIsSelected} ${Sec64}
      Delete "$Vst64Dir\flickwise_stereo.dll"
      Delete "$Vst64Dir\flickwise_mono.dll"
      Push $Vst64Dir
      Push $Created64
      Call RemoveCreatedFolders
    ${EndIf}
    ${If} ${SectionIsSelected} ${Sec32}
      Delete "$Vst32Dir\flickwise_stereo.dll"
      Delete "$Vst32Dir\flickwise_mono.dll"
      Push $Vst32Dir
      Push $Created32
      Call RemoveCreatedFolders
    ${EndIf}
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\editor.png"
    Delete "$INSTDIR\waveforms.png"
    Delete "$INSTDIR\LICENSE"
    Delete "$INSTDIR\uninstall.exe"
    SetOutPath $TEMP
    Push $INSTDIR
    Push $CreatedDocs
    Call RemoveCreatedFolders
    Call Refuse
    SetErrorLevel ${REFUSED}
    Abort
  ${EndIf}

  ${If} ${SectionIsSelected} ${Sec64}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Dir" $Vst64Dir
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Created" $Created64
    !insertmacro Record $Vst64Dir flickwise_stereo.dll 64Stereo
    !insertmacro Record $Vst64Dir flickwise_mono.dll 64Mono
  ${EndIf}
  ${If} ${SectionIsSelected} ${Sec32}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst32Dir" $Vst32Dir
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst32Created" $Created32
    !insertmacro Record $Vst32Dir flickwise_stereo.dll 32Stereo
    !insertmacro Record $Vst32Dir flickwise_mono.dll 32Mono
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallCreated" $CreatedDocs
  !insertmacro Record $INSTDIR README.txt Readme
  !insertmacro Record $INSTDIR LICENSE License
  !insertmacro Record $INSTDIR editor.png EditorPicture
  !insertmacro Record $INSTDIR waveforms.png WaveformsPicture
  !insertmacro Record $INSTDIR uninstall.exe Uninstaller
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Grimbolt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Last: a host's list of programs shows Flickwise only once it is complete.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Flickwise ${VERSION}"
SectionEnd

Function Check64
  ${If} ${SectionIsSelected} ${Sec64}
    StrCpy $0 $Vst64Dir
    StrCpy $1 "The 64-bit VST folder (/VST64=)"
    Call CheckFolder
    StrCpy $Vst64Dir $0
    ${IfThen} $Problem == "" ${|} Call CheckFiles64 ${|}
  ${EndIf}
FunctionEnd

Function Check32
  ${If} ${SectionIsSelected} ${Sec32}
    StrCpy $0 $Vst32Dir
    StrCpy $1 "The 32-bit VST folder (/VST32=)"
    Call CheckFolder
    StrCpy $Vst32Dir $0
    ${If} $Problem == ""
    ${AndIf} ${SectionIsSelected} ${Sec64}
    ${AndIf} $Vst32Dir == $Vst64Dir
      StrCpy $Problem "The 64-bit and the 32-bit VST folders are both $\"$Vst32Dir$\". They need a folder each: both plug-ins have the same file names."
    ${EndIf}
    ${IfThen} $Problem == "" ${|} Call CheckFiles32 ${|}
  ${EndIf}
FunctionEnd

Function CheckDocuments
  StrCpy $0 $INSTDIR
  StrCpy $1 "The folder for the documents and the uninstaller (/D=)"
  Call CheckFolder
  StrCpy $INSTDIR $0
  ${IfThen} $Problem == "" ${|} Call CheckFilesDocuments ${|}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec64} "The stereo and mono VST 2 plug-ins for 64-bit hosts."
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec32} "The stereo and mono VST 2 plug-ins for 32-bit hosts (and hosts that bridge them)."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---------------------------------------------------------------- pages

; Next only while there is something to install.
Function UpdateNext
  GetDlgItem $0 $HWNDPARENT 1
  ${If} ${SectionIsSelected} ${Sec64}
  ${OrIf} ${SectionIsSelected} ${Sec32}
    EnableWindow $0 1
  ${Else}
    EnableWindow $0 0
  ${EndIf}
FunctionEnd

Function .onSelChange
  Call UpdateNext
FunctionEnd

Function ComponentsShow
  Call UpdateNext
FunctionEnd

Function DocumentsShow
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
FunctionEnd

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

; A leave function keeps the page open while its folder is wrong.
!macro LeaveWith CHECK
  StrCpy $Problem ""
  Call ${CHECK}
  ${If} $Problem != ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "$Problem"
    StrCpy $Problem ""
    Abort
  ${EndIf}
!macroend

Function Leave64
  !insertmacro LeaveWith Check64
FunctionEnd

Function Leave32
  !insertmacro LeaveWith Check32
FunctionEnd

Function LeaveDocuments
  !insertmacro LeaveWith CheckDocuments
FunctionEnd

; ---------------------------------------------------------------- command line

; Reads the switches from the command line, split by Windows' own rules
; (CommandLineToArgvW). Quotes left in a switch are taken away, so that
; /VST64="C:\My VST" and "/VST64=C:\My VST" both mean C:\My VST, and a word
; that is no switch belongs to the value before it: /VST64=C:\My VST too.
Function ReadSwitches
  StrCpy $0 $CMDLINE
  System::Call 'shell32::CommandLineToArgvW(w r0, *i .r1) p .r2'
  ${If} $2 P= 0
    Return
  ${EndIf}
  StrCpy $R1 ""
  ${For} $3 1 $1
    ${IfThen} $3 = $1 ${|} ${Break} ${|}
    IntOp $4 $3 * ${NSIS_PTR_SIZE}
    IntOp $4 $2 + $4
    System::Call '*$4(p .r5)'
    System::Call '*$5(&w${NSIS_MAX_STRLEN} .r0)'
    Call NormaliseSwitch
    StrCpy $R6 $0 1
    ${If} $R6 == "/"
      Call TakeSwitch
      StrCpy $R1 $0
    ${Else}
      StrCpy $R1 "$R1 $0"
    ${EndIf}
  ${Next}
  Call TakeSwitch
  System::Call 'kernel32::LocalFree(p r2)'
FunctionEnd

; Applies the switch in $R1 (with the words that followed it).
Function TakeSwitch
  StrCpy $R6 $R1 7
  StrCpy $R7 $R1 "" 7
  ${If} $R6 == "/VST64="
    StrCpy $Vst64Dir $R7
  ${ElseIf} $R6 == "/VST32="
    StrCpy $Vst32Dir $R7
  ${ElseIf} $R1 == "/NO64"
    !insertmacro UnselectSection ${Sec64}
  ${ElseIf} $R1 == "/NO32"
    !insertmacro UnselectSection ${Sec32}
  ${Else}
    ; NSIS reads /D= itself only when it is last and unquoted.
    StrCpy $R6 $R1 3
    ${IfThen} $R6 == "/D=" ${|} StrCpy $INSTDIR $R1 "" 3 ${|}
  ${EndIf}
FunctionEnd

; A switch without its quotes and the spaces around it. In and out: $0.
Function NormaliseSwitch
  Push $1
  Push $2
  Push $3
  StrCpy $1 ""
  StrLen $3 $0
  ${For} $2 0 $3
    StrCpy $R9 $0 1 $2
    ${IfThen} $R9 != '"' ${|} StrCpy $1 "$1$R9" ${|}
  ${Next}
  ${Do}
    StrCpy $R9 $1 1 -1
    ${IfThen} $R9 != " " ${|} ${Break} ${|}
    StrCpy $1 $1 -1
  ${Loop}
  StrCpy $0 $1
  Pop $3
  Pop $2
  Pop $1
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
  Call ReadSwitches
  ${IfNot} ${RunningX64}
    !insertmacro UnselectSection ${Sec64}
  ${EndIf}

  StrCpy $Problem ""
  ${If} ${Silent}
    ${IfNot} ${SectionIsSelected} ${Sec64}
    ${AndIfNot} ${SectionIsSelected} ${Sec32}
      StrCpy $Problem "Nothing to install: /NO64 and /NO32 leave out both plug-ins."
    ${EndIf}
    ${IfThen} $Problem == "" ${|} Call Check64 ${|}
    ${IfThen} $Problem == "" ${|} Call Check32 ${|}
    ${IfThen} $Problem == "" ${|} Call CheckDocuments ${|}
    ${If} $Problem != ""
      Call Refuse
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
  ${Else}
    ; The pages show the folders as they will be used.
    StrCpy $0 $Vst64Dir
    Call NormaliseFolder
    StrCpy $Vst64Dir $0
    StrCpy $0 $Vst32Dir
    Call NormaliseFolder
    StrCpy $Vst32Dir $0
    StrCpy $0 $INSTDIR
    Call NormaliseFolder
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- uninstaller

; Only the uninstaller in the folder that the entry names removes anything:
; a copy elsewhere, or one whose install is gone, leaves everything alone.
Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
    MessageBox MB_ICONSTOP|MB_OK "Flickwise is not installed: there is nothing for this uninstaller to remove." /SD IDOK
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
  ${If} $0 != $INSTDIR
    MessageBox MB_ICONSTOP|MB_OK "This uninstaller is a copy in $INSTDIR. Flickwise is installed in $0: run the uninstaller there." /SD IDOK
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
  StrCpy $RemovalText "Flickwise will be removed: its plug-ins from"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "Vst64Dir"
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "Vst32Dir"
  ${If} $1 != ""
    StrCpy $RemovalText "$RemovalText $1 (64-bit)"
    ${IfThen} $2 != "" ${|} StrCpy $RemovalText "$RemovalText and" ${|}
  ${EndIf}
  ${IfThen} $2 != "" ${|} StrCpy $RemovalText "$RemovalText $2 (32-bit)" ${|}
  StrCpy $RemovalText "$RemovalText, and its documents and this uninstaller from the folder below. Files that you added or changed stay."
FunctionEnd

Section "Uninstall"
  !insertmacro RemoveRecordedInstall "un."
SectionEnd
