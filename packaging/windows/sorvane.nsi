; The Windows installer: the saver in the system folder, where the screen
; saver settings find it; its font in the Windows directory, where the saver
; looks for it; an uninstaller, and an entry in Programs and Features.
;
; The build defines:
;   TARGET     x86-unicode, or amd64-unicode for a 64-bit saver
;   SAVER      the saver to install as sorvane.scr
;   FONT       the font to install as mrs2.ttf
;   OUTPUT     the installer to write
;   NAME, VERSION, PUBLISHER   from the saver's version record
;
; A mrs2.ttf that was in the Windows directory before is not ours: it is
; neither replaced nor removed. The entry records whether the font is ours.

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma

!include LogicLib.nsh

!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane"

Name "${NAME}"
OutFile "${OUTPUT}"
RequestExecutionLevel admin
!if ${TARGET} == amd64-unicode
InstallDir "$PROGRAMFILES64\Sorvane"
!else
InstallDir "$PROGRAMFILES\Sorvane"
!endif
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    ; The font is ours when no font was there, or an install of ours put it there.
    ReadRegDWORD $0 HKLM "${ENTRY}" "FontInstalled"
    ${If} ${FileExists} "$WINDIR\mrs2.ttf"
    ${AndIf} $0 != 1
        StrCpy $1 0
        DetailPrint "Keeping the mrs2.ttf that is already in $WINDIR"
    ${Else}
        SetOutPath "$WINDIR"
        File "/oname=mrs2.ttf" "${FONT}"
        StrCpy $1 1
    ${EndIf}

    SetOutPath "$SYSDIR"
    File "/oname=sorvane.scr" "${SAVER}"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${ENTRY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${ENTRY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${ENTRY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${ENTRY}" "DisplayIcon" "$SYSDIR\sorvane.scr"
    WriteRegStr HKLM "${ENTRY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${ENTRY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${ENTRY}" "NoModify" 1
    WriteRegDWORD HKLM "${ENTRY}" "NoRepair" 1
    WriteRegDWORD HKLM "${ENTRY}" "FontInstalled" $1
SectionEnd

Section "Uninstall"
    ReadRegDWORD $0 HKLM "${ENTRY}" "FontInstalled"
    Delete "$SYSDIR\sorvane.scr"
    ${If} $0 == 1
        Delete "$WINDIR\mrs2.ttf"
    ${EndIf}
    DeleteRegKey HKLM "${ENTRY}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
