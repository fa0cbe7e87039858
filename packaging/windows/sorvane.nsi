; The Windows installer, one for 32-bit and 64-bit Windows: the saver built
; for the machine in the system folder, where the screen saver settings find
; it (on 64-bit Windows the real System32, not the 32-bit programs' SysWOW64);
; its font in the Windows directory, where the saver looks for it; the
; uninstaller and the licence notices in the install folder, and an entry in
; Programs and Features.
;
; The build defines:
;   SAVER32    the 32-bit saver, SAVER64 the 64-bit one, each installed as sorvane.scr
;   FONT       the font to install as mrs2.ttf
;   NOTICES    the licence and notices, shown first and installed as LICENSE.txt
;   OUTPUT     the installer to write
;   NAME, VERSION, PUBLISHER   from the saver's version record
;
; A mrs2.ttf that was in the Windows directory before is not ours: it is
; neither replaced nor removed. The entry records whether the font is ours,
; and the outermost folder the install made for itself, which the uninstall
; removes (with those inside it) once they are empty.

Unicode true
Target x86-unicode
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include x64.nsh

!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane"
!define DESKTOP "Control Panel\Desktop"

Name "${NAME}"
OutFile "${OUTPUT}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Sorvane"
ShowInstDetails show
ShowUninstDetails show

LicenseData "${NOTICES}"
LicenseText "Sorvane is free software under the MIT licence; what it is built with comes under the licences that follow it."
DirText "$(^NameDA) goes to the system folder ($SYSDIR), where the screen saver settings list it, and its font mrs2.ttf to the Windows directory ($WINDIR). The folder below holds only its uninstaller and its licence notices (LICENSE.txt)." "Folder for the uninstaller and notices"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var previous_place    ; where an install before this one is, from its entry
Var previous_made     ; the outermost folder that install made
Var made              ; the outermost folder this install makes, or empty

; Where a 64-bit Windows keeps the entry for a 64-bit program.
!macro ENTRY_VIEW
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
!macroend

Function .onInit
    !insertmacro ENTRY_VIEW
    ${If} ${RunningX64}
    ${AndIf} $INSTDIR == "$PROGRAMFILES\Sorvane"
        StrCpy $INSTDIR "$PROGRAMFILES64\Sorvane"
    ${EndIf}
    ; One install place: a new install goes where the last one is, unless
    ; told another folder.
    ReadRegStr $previous_place HKLM "${ENTRY}" "InstallLocation"
    ${If} $previous_place != ""
        ; An install that recorded no folder of its own made the one it is in.
        ClearErrors
        ReadRegStr $previous_made HKLM "${ENTRY}" "MadeFolder"
        ${If} ${Errors}
            StrCpy $previous_made $previous_place
        ${EndIf}
        ${If} $INSTDIR == "$PROGRAMFILES64\Sorvane"
        ${OrIf} $INSTDIR == "$PROGRAMFILES\Sorvane"
            StrCpy $INSTDIR $previous_place
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    !insertmacro ENTRY_VIEW
FunctionEnd

; A folder without its last component; "" at a drive's root.
!define GetParentFolder "!insertmacro GET_PARENT_FOLDER"
!macro GET_PARENT_FOLDER folder
    Push ${folder}
    Exch $0
    Push $1
    Push $2
    StrCpy $2 ""
    StrLen $1 $0
    ${DoWhile} $1 > 2
        IntOp $1 $1 - 1
        StrCpy $2 $0 1 $1
        ${If} $2 == "\"
            ${ExitDo}
        ${EndIf}
    ${Loop}
    ${If} $2 == "\"
    ${AndIf} $1 > 2
        StrCpy $0 $0 $1
    ${Else}
        StrCpy $0 ""
    ${EndIf}
    Pop $2
    Pop $1
    Exch $0
    Pop ${folder}
!macroend

; Removes a folder of ours and the folders above it up to the outermost one
; the install made, each only when empty; nothing when it made none.
; Push the folder, push the outermost (or ""), call RemoveMadeFolders.
!macro REMOVE_MADE_FOLDERS un
Function ${un}RemoveMadeFolders
    Pop $R1  ; the outermost
    Pop $R0  ; the folder
    ${If} $R1 == ""
        Return  ; the folder was there before
    ${EndIf}
    ${Do}
        RMDir $R0
        ${If} $R0 == $R1
            ${ExitDo}
        ${EndIf}
        ${GetParentFolder} $R0
    ${LoopUntil} $R0 == ""
FunctionEnd
!macroend

!insertmacro REMOVE_MADE_FOLDERS ""
!insertmacro REMOVE_MADE_FOLDERS "un."

; The outermost folder of $INSTDIR that does not exist yet, in $made.
Function FindFolderToMake
    StrCpy $made ""
    StrCpy $R0 $INSTDIR
    ${DoUntil} ${FileExists} "$R0\*.*"
        StrCpy $made $R0
        ${GetParentFolder} $R0
        ${If} $R0 == ""
            ${ExitDo}
        ${EndIf}
    ${Loop}
FunctionEnd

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

    ${If} ${RunningX64}
        ${DisableX64FSRedirection}
        SetOutPath "$SYSDIR"
        File "/oname=sorvane.scr" "${SAVER64}"
        ${EnableX64FSRedirection}
    ${Else}
        SetOutPath "$SYSDIR"
        File "/oname=sorvane.scr" "${SAVER32}"
    ${EndIf}

    ; An install in another folder before this one is moved here: its
    ; uninstaller and notices go, and the folders it made.
    ${If} $previous_place == $INSTDIR
        StrCpy $made $previous_made
    ${Else}
        Call FindFolderToMake
        ${If} $previous_place != ""
            Delete "$previous_place\uninstall.exe"
            Delete "$previous_place\LICENSE.txt"
            Push $previous_place
            Push $previous_made
            Call RemoveMadeFolders
        ${EndIf}
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "/oname=LICENSE.txt" "${NOTICES}"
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
    WriteRegStr HKLM "${ENTRY}" "MadeFolder" $made
SectionEnd

; Whether the screen saver Windows starts is the saver being removed, in
; whatever form the path was written (case, short names, %SystemRoot%);
; 1 or 0 on the stack. Asked while the file is still there.
Function un.IsTheActiveSaver
    Push 0
    ReadRegStr $0 HKCU "${DESKTOP}" "SCRNSAVE.EXE"
    ${If} $0 != ""
        ExpandEnvStrings $0 $0
        ${If} $0 == "$SYSDIR\sorvane.scr"
            Pop $1
            Push 1
        ${Else}
            GetFullPathName /SHORT $0 $0
            GetFullPathName /SHORT $1 "$SYSDIR\sorvane.scr"
            ${If} $0 != ""
            ${AndIf} $0 == $1
                Pop $1
                Push 1
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ${If} ${RunningX64}
        ${DisableX64FSRedirection}
    ${EndIf}
    ; Windows would otherwise go on naming a saver that is gone.
    Call un.IsTheActiveSaver
    Pop $0
    ${If} $0 == 1
        DeleteRegValue HKCU "${DESKTOP}" "SCRNSAVE.EXE"
    ${EndIf}
    Delete "$SYSDIR\sorvane.scr"
    ${If} ${RunningX64}
        ${EnableX64FSRedirection}
    ${EndIf}

    ReadRegDWORD $0 HKLM "${ENTRY}" "FontInstalled"
    ${If} $0 == 1
        Delete "$WINDIR\mrs2.ttf"
    ${EndIf}
    ReadRegStr $1 HKLM "${ENTRY}" "MadeFolder"
    DeleteRegKey HKLM "${ENTRY}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Push $INSTDIR
    Push $1
    Call un.RemoveMadeFolders
SectionEnd
