// The frame's commands with their macro recording, help mode and the menu
// help texts, and the launcher words other programs send.
#include <windows.h>

#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/framerules.h"
#include "mail/macro.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvndlg.h"
#include "platform/cvndock.h"
#include "platform/cvnmacro.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

// Commands the frame hands to the active mail window.
bool Forwarded(int id) {
    // RunCommand asks this in two places: to keep such ids out of the launch items' range, and to
    // choose what goes to the active window. An id added here changes both.
    switch (id) {
    case CMD_PRINT:
    case 211: case 212: case 213: case 214: case 215: case 216: case 217: case 218: case 220:
    case 223: case 224: case 225: case 226: case 227: case 228: case 229: case 230: case 231:
    case 234: case 235:
    case 551: case 656: case 657: case 733: case 734:
        return true;
    default:
        return (id >= 241 && id <= 250) || (id >= 722 && id <= 731) || (id >= 2200 && id <= 2211);
    }
}

// The whole wParam goes on, so the child still sees the notification code in its high word. With
// no active window the command is dropped, though RunCommand reports it as handled.
void Forward(HWND frame, WPARAM wParam) {
    if (HWND child = MailActiveChild(frame)) SendMessageA(child, WM_COMMAND, wParam, 0);
}

// The popup has no fixed place: a maximised MDI child puts its system menu at the left of the menu
// bar, and the interface and launch menus are there only at times. The position is therefore
// worked out anew for each use.
HMENU MacroPopup(HWND frame, const MailFrameState& s) {
    HWND child = MailActiveChild(frame);
    bool maximised = child && IsZoomed(child);
    int at = MacroMenuPosition(maximised, s.interfaceMenu != nullptr, s.launchPopup != nullptr);
    return GetSubMenu(GetMenu(frame), at);
}

void ToggleRecording(HWND frame, MailFrameState& s) {
    if (!s.macroToolbar) return;
    // Holds the state before the switch. If it was true, recording stops, the menu item goes back
    // to IDS_RECORD and the flag becomes false; if false, the reverse.
    bool recording = GET_MACRORECORDING() != FALSE;
    if (recording) STOPMACRO(frame, s.macroToolbar);
    else RECORDMACRO(frame, s.macroToolbar);
    if (HMENU popup = MacroPopup(frame, s))
        ModifyMenuA(popup, CMD_MACRO_RECORD, MF_BYCOMMAND | MF_STRING, CMD_MACRO_RECORD,
                    MailLoadText(recording ? IDS_RECORD : IDS_STOP_RECORD, 0));
    SET_MACRORECORDING(!recording);
}

// Minimises the Inbox and Outbox, which stay open, and closes folders and items. A window may
// refuse its WM_CLOSE, so some can remain.
void CloseAll(MailFrameState& s) {
    HWND next;
    for (HWND c = GetWindow(s.mdiClient, GW_CHILD); c; c = next) {
        // Taken before the window is touched, because c may be destroyed by WM_CLOSE and then has
        // no next sibling to ask for.
        next = GetWindow(c, GW_HWNDNEXT);
        // Owned windows under an MDI client are the icon titles of minimised children, not mail
        // windows.
        if (GetWindow(c, GW_OWNER)) continue;
        int type = MailChildType(c);
        if (type == kTypeInbox || type == kTypeOutbox) ShowWindow(c, SW_MINIMIZE);
        else if (type == kTypeFolder || type == kTypeItem) SendMessageA(c, WM_CLOSE, 0, 0);
    }
}

void ShowAbout(HWND frame) {
    HICON icon = LoadIconA(Program().instance, "ZmailIcon");
    ABOUTDIALOG(frame, Program().caption, nullptr, icon);
    if (icon) DestroyIcon(icon);
}

// Help commands; Contents from a key (an accelerator) shows the active
// window's help.
void Help(HWND frame, MailFrameState& s, UINT command, bool fromKey) {
    BOOL shown = FALSE;
    HWND child = MailActiveChild(frame);
    // The child is asked for its help context number first. This way needs a child and a help
    // stack; without either, Contents opens the help file instead.
    if (command == CMD_HELP_CONTENTS && fromKey && child && s.helpStack)
        shown = SHOWHELPCONTEXT(s.helpStack, static_cast<DWORD>(SendMessageA(child, kChildHelpContext, 0, 0)));
    else if (command == CMD_HELP_CONTENTS)
        shown = WinHelpA(frame, kHelpFile, HELP_CONTENTS, 0);
    else if (command == CMD_HELP_SEARCH)
        shown = WinHelpA(frame, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(""));
    else
        shown = WinHelpA(frame, kHelpFile, HELP_HELPONHELP, 0);
    if (!shown) MailFrameMessageBox(frame, IDS_NO_HELP, 0);
}

// A window command with its macro id (1181-1191), run and recorded.
void WindowCommand(HWND frame, MailFrameState& s, UINT command) {
    HWND client = s.mdiClient;
    uint32_t recorded = 0;
    switch (command) {
    case CMD_CASCADE: SendMessageA(client, WM_MDICASCADE, 0, 0); recorded = 1181; break;
    case CMD_TILE_VERTICAL: SendMessageA(client, WM_MDITILE, MDITILE_VERTICAL, 0); recorded = 1182; break;
    case CMD_TILE_HORIZONTAL: SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0); recorded = 1183; break;
    case CMD_ARRANGE_ICONS: SendMessageA(client, WM_MDIICONARRANGE, 0, 0); recorded = 1184; break;
    case CMD_CLOSE_WINDOW:
        if (!MailCloseChildWindow(frame, nullptr)) MessageBeep(0);
        recorded = 1185;
        break;
    case CMD_CLOSE_ALL: CloseAll(s); recorded = 1186; break;
    case CMD_NEXT_WINDOW: SendMessageA(client, WM_MDINEXT, 0, 0); recorded = 1190; break;
    case CMD_PREVIOUS_WINDOW: SendMessageA(client, WM_MDINEXT, 0, 1); recorded = 1191; break;
    // Returning here keeps ids that are not window commands from being recorded, since RunCommand
    // passes any leftover id in.
    default: return;
    }
    MailRecordCommand(frame, recorded);
}

// The command table; false for a command it does not hold.
bool RunCommand(HWND frame, MailFrameState& s, WPARAM wParam) {
    // The order of the tests matters: launch items go first because their range is wide, then
    // unbuilt commands are stopped, then sending is checked before the general forwarding. True
    // means the message is finished; false lets DefFrameProcA see it.
    UINT id = LOWORD(wParam);
    // The item form's keys 551, 656 and 657 lie among the launch items' ids.
    if (id >= ID_FIRST_LAUNCH_ITEM && id < ID_FIRST_MDI_CHILD && !Forwarded(static_cast<int>(id))) {
        // The launcher counts from 0, so the first launch item gives index 0.
        LAUNCHFROMMENUUSER(static_cast<int>(id - ID_FIRST_LAUNCH_ITEM));
        return true;
    }
    // An unbuilt command from 201 to 283 is swallowed and does nothing. Other ids go on to
    // DefFrameProcA, which activates MDI children by their menu ids.
    if (!MailCommandBuilt(static_cast<int>(id))) return id >= 201 && id <= 283;
    if (id == CMD_SEND || id == CMD_MERGE_SEND) {
        // When the user may not send, the command ends here and does not reach the item window.
        if (MailUserMaySend(static_cast<int>(id))) Forward(frame, wParam);
        return true;
    }
    if (Forwarded(static_cast<int>(id))) {
        Forward(frame, wParam);
        return true;
    }
    if (int program = LaunchProgramOf(static_cast<int>(id))) {
        LAUNCHFROMMENU(0, static_cast<UINT>(program));
        return true;
    }
    if (MailFolderCommand(frame, static_cast<int>(id))) return true;
    switch (id) {
    case CMD_ADDRESS_BOOK:
        OPEN_ADDRESSBOOK(frame, FrameGetMailPrefText(frame, kPrefMailDirectory));
        MailRecordCommand(frame, 1124);
        return true;
    case CMD_PREFERENCES:
        // A request that comes while the preferences are open is swallowed, so there is no second
        // dialog.
        if (!s.prefsOpen) MailPreferencesDialog(frame, 0);
        return true;
    case CMD_EXIT:
        MailRecordCommand(frame, 1063);
        // Posted, so this command finishes with a live frame before the close begins.
        PostMessageA(frame, WM_CLOSE, 0, 0);
        return true;
    case CMD_DOCKING: CREATEDOCKWINDOW(frame, 0); return true;
    case CMD_CHECK_MAILBOX:
        if (s.inbox) SendMessageA(s.inbox, kChildRefresh, 0, 0);
        MailRecordCommand(frame, 1123);
        return true;
    case CMD_MACRO_PLAY:
        if (s.macroToolbar) PLAYMACRO(frame, s.macroToolbar);
        return true;
    case CMD_MACRO_RECORD: ToggleRecording(frame, s); return true;
    case CMD_MACRO_LOADBAR:
        if (s.macroToolbar) LOADMACROTOOLBAR(frame, s.macroToolbar);
        return true;
    case CMD_MACRO_EDITBAR:
        if (s.macroToolbar) EDITMACROTOOLBAR(frame, s.macroToolbar);
        return true;
    case CMD_MACRO_MANAGER: CVNLAUNCHSAY(frame, MAKEINTRESOURCEA(0), "", SW_SHOW); return true;
    case CMD_NEW_NOTE:
    case CMD_NEW_PHONE:
        // Recorded only when a window really opened: 1109 for a phone note, 1108 for an ordinary
        // one.
        if (MailOpenItemWindow(frame, id == CMD_NEW_PHONE ? 1 : 0))
            MailRecordCommand(frame, id == CMD_NEW_PHONE ? 1109 : 1108);
        return true;
    case CMD_ABOUT: ShowAbout(frame); return true;
    case CMD_HELP_CONTENTS:
    case CMD_HELP_SEARCH:
    // Windows sets the high word of wParam to 1 for an accelerator and 0 for a menu choice.
    case CMD_HELP_HELP: Help(frame, s, id, HIWORD(wParam) == 1); return true;
    default:
        WindowCommand(frame, s, id);
        // Relies on the window commands lying together between these two ids; WindowCommand itself
        // returns nothing.
        return id >= CMD_CASCADE && id <= CMD_PREVIOUS_WINDOW;
    }
}

}  // namespace

// Works as a chain in which the first taker ends the message: help mode, toolbar texts, interface
// toggles, then the command table. What is left must reach DefFrameProcA, or MDI's own commands
// stop working.
LRESULT MailFrameCommand(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam) {
    MailProgram& p = Program();
    UINT id = LOWORD(wParam);
    // In help mode the next command, whichever it is, only shows help and ends the mode; it is not
    // run.
    if (p.helpMode) {
        if (s.helpStack) SHOWHELPCONTEXT(s.helpStack, 0);
        p.helpMode = false;
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return 0;
    }
    // Here lParam is used as a text pointer for the status bar; with lParam 0 the same ids go on
    // as ordinary commands.
    if ((id == CMD_MACRO_TOOLBAR || id == CMD_LAUNCHBAR) && lParam) {
        SendMessageA(s.statusBar, STB_SETTEXT, 0, lParam);
        return DefFrameProcA(frame, s.mdiClient, WM_COMMAND, wParam, lParam);
    }
    if (IsInterfaceCommand(static_cast<int>(id))) {
        if (int recorded = MailInterfaceMenuCommand(s, static_cast<int>(id)))
            MailRecordCommand(frame, static_cast<uint32_t>(recorded));
        return 0;
    }
    if (IsSendInterfaceCommand(static_cast<int>(id))) {
        HWND child = MailActiveChild(frame);
        // The active window is refreshed only when the toggle reports success.
        if (MailSendInterfaceToggle(s, static_cast<int>(id), MailChildKind(child)) && child)
            SendMessageA(child, kChildRefresh, 0, 0);
        return 0;
    }
    if (RunCommand(frame, s, wParam)) return 0;
    return DefFrameProcA(frame, s.mdiClient, WM_COMMAND, wParam, lParam);
}

// Keeps at most one help context pushed for the menu: menuHelpContext is nonzero while one is on
// the stack, so each new push is preceded by a pop of the last.
void MailFrameMenuSelect(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam) {
    UINT item = LOWORD(wParam);
    UINT flags = HIWORD(wParam);
    // Windows sends flags 0xFFFF with a null menu when the menu closes, so the pushed context and
    // the status text are taken back.
    if (flags == 0xFFFF && lParam == 0) {
        if (s.menuHelpContext && s.helpStack) POPHELPCONTEXT(s.helpStack);
        s.menuHelpContext = 0;
        MailFrameSetStatusText(frame, 0);
        return;
    }
    // Popups, system menu items and separators leave the last item's help and text in place.
    if (flags & (MF_POPUP | MF_SYSMENU | MF_SEPARATOR)) return;
    if (s.menuHelpContext && s.helpStack) POPHELPCONTEXT(s.helpStack);
    s.menuHelpContext = 0;
    if (s.helpStack && PUSHHELPCONTEXT(s.helpStack, item)) s.menuHelpContext = item;
    MailFrameSetStatusText(frame, item);
}

// Words are compared without regard to case. False means the word is unknown; "launch" is known
// but needs no action here.
bool MailLauncherWord(HWND frame, const char* word) {
    if (!word) return false;
    if (lstrcmpiA(word, "activate") == 0) {
        SetActiveWindow(frame);
    } else if (lstrcmpiA(word, "minimize") == 0) {
        ShowWindow(frame, SW_MINIMIZE);
    } else if (lstrcmpiA(word, "restore") == 0) {
        ShowWindow(frame, SW_RESTORE);
    } else if (lstrcmpiA(word, "close") == 0) {
        // As the user's close: the settings are written and a window that
        // holds unsaved work may refuse.
        PostMessageA(frame, WM_CLOSE, 0, 0);
    } else if (lstrcmpiA(word, "launch") == 0) {
    } else if (lstrcmpiA(word, "play") == 0) {
        SET_MACROPLAYING(TRUE);
    } else if (lstrcmpiA(word, "record") == 0) {
        SET_MACRORECORDING(TRUE);
    } else if (lstrcmpiA(word, "stop") == 0) {
        SET_MACROPLAYING(FALSE);
        SET_MACRORECORDING(FALSE);
    } else {
        return false;
    }
    return true;
}

}  // namespace zmail
