; The setup program of Pinvora: installs it for the current user, without elevation, into
; %LOCALAPPDATA%\Programs\Pinvora, with a Start-menu shortcut and an entry in "Apps" that runs
; the uninstaller. /S installs and uninstalls silently. The Windows build makes it
; (packaging/windows/CMakeLists.txt); every fact comes in as a definition:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.1.0 -DDISPLAY_VERSION=1.0.1 -DPUBLISHER=…
;            -DSITE=… -DCOPYRIGHT=… -DPROGRAM=…/Pinvora.exe -DICON=…/Quorla.ico
;            -DOUTFILE=…/Pinvora-1.0.1-setup.exe pinvora.nsi
; The notes (%LOCALAPPDATA%\Pinvora) and the settings are the user's: neither installing nor
; uninstalling touches them.

!macro REQUIRE_DEFINITION NAME
  !ifndef ${NAME}
    !error "pinvora.nsi needs -D${NAME}=…"
  !endif
!macroend
!insertmacro REQUIRE_DEFINITION VERSION
!insertmacro REQUIRE_DEFINITION DISPLAY_VERSION
!insertmacro REQUIRE_DEFINITION PUBLISHER
!insertmacro REQUIRE_DEFINITION SITE
!insertmacro REQUIRE_DEFINITION COPYRIGHT
!insertmacro REQUIRE_DEFINITION PROGRAM
!insertmacro REQUIRE_DEFINITION ICON
!insertmacro REQUIRE_DEFINITION OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Per user: the setup program never asks for an administrator.
RequestExecutionLevel user
ManifestSupportedOS all
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinvora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\Pinvora\Pinvora"
; The running program's hidden window that takes an orderly quit request (quit_request.h).
!define QUIT_REQUEST_CLASS "Pinvora.QuitRequest"
; How long the program may take to save its notes and end once asked.
!define QUIT_WAIT_MS 60000
!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0

Name "Pinvora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pinvora"
; An update goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Pinvora ${DISPLAY_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Pinvora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить Pinvora"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Pinvora удалена"
; A continued line goes on exactly where the last one stopped, spaces and all.
!define MUI_FINISHPAGE_TEXT "Программа удалена с компьютера.$\r$\n$\r$\nВаши заметки остались \
в папке$\r$\n$LOCALAPPDATA\Pinvora$\r$\nвместе с резервными копиями и журналом и снова будут \
на месте, если установить Pinvora ещё раз. Если заметки больше не нужны, удалите эту папку.\
$\r$\n$\r$\nНастройки остались в реестре:$\r$\nHKEY_CURRENT_USER\${SETTINGS_KEY}."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Russian"

; The setup program's own version block.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Pinvora"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка Pinvora"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"

; Whether a running copy was asked to quit, so that a silent update starts the new one again.
Var closed_running_program

; Asks a running Pinvora to quit in order, as its "Выход" does: it saves every note and closes
; its database. Waits until the process has ended; the program is never killed. When it does
; not end in time the user may wait again or cancel; a silent run cancels.
!macro DEFINE_CLOSE_RUNNING_PROGRAM PREFIX
Function ${PREFIX}close_running_program
  ${Do}
    FindWindow $0 "${QUIT_REQUEST_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    StrCpy $closed_running_program 1
    DetailPrint "Pinvora запущена: программа сохраняет заметки и завершается…"
    System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
    System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    System::Call "kernel32::WaitForSingleObject(p r2, i ${QUIT_WAIT_MS}) i .r3"
    System::Call "kernel32::CloseHandle(p r2)"
    ${If} $3 == ${WAIT_OBJECT_0}
      DetailPrint "Pinvora завершилась, заметки сохранены."
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Pinvora ещё не завершилась. Закройте её \
(«Выход» в меню значка) и нажмите «Повтор»." /SD IDCANCEL IDRETRY +2
    Abort "Pinvora не завершилась: файлы программы не заменены."
  ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_PROGRAM ""
!insertmacro DEFINE_CLOSE_RUNNING_PROGRAM "un."

Section "Pinvora"
  Call close_running_program
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=Pinvora.exe" "${PROGRAM}"
  File "/oname=Quorla.ico" "${ICON}"
  ${If} ${Errors}
    Abort "Файлы программы не удалось записать в $INSTDIR."
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Pinvora.lnk" "$INSTDIR\Pinvora.exe" "" "$INSTDIR\Pinvora.exe" 0 \
    SW_SHOWNORMAL "" "Заметки на рабочем столе"

  ; The entry in "Apps" (and "Programs and Features"), for this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Pinvora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${SITE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pinvora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A silent update gives the user back the program it closed; the finish page asks instead.
  ${If} ${Silent}
  ${AndIf} $closed_running_program == 1
    Exec '"$INSTDIR\Pinvora.exe"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Call un.close_running_program
  Delete "$INSTDIR\Pinvora.exe"
  Delete "$INSTDIR\Quorla.ico"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: a file the user put there stays, and with it the folder.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Pinvora.lnk"
  ; Autostart goes only when it starts this copy: a portable copy elsewhere keeps its own.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Pinvora"
  ${If} $0 == '"$INSTDIR\Pinvora.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "Pinvora"
    ; The settings' switch says so too, as the settings dialog would have written it.
    WriteRegStr HKCU "${SETTINGS_KEY}" "autostart" "false"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
