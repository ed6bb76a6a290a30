// CvnCardFrame: the contact program's MDI frame window.
#include "contact/card/frame.h"

#include <cstring>

#include "common/suitemsg.h"
#include "contact/automation/service.h"
#include "contact/card/actions.h"
#include "contact/card/backupcmd.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/bookmarks.h"
#include "contact/card/dbconfig.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbcreate.h"
#include "contact/card/dbrepair.h"
#include "contact/card/dbrebuild.h"
#include "contact/card/docking.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frameutil.h"
#include "contact/card/historywnd.h"
#include "contact/card/preferences.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/statuspanel.h"
#include "contact/card/suite.h"
#include "contact/card/toolbars.h"
#include "contact/card/logic/geometry.h"
#include "contact/records/group.h"
#include "contact/records/records.h"
#include "contact/notes/keywords.h"
#include "contact/notes/notes.h"
#include "contact/records/mergepurge.h"
#include "contact/records/handoff.h"
#include "contact/records/impexphost.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

constexpr char kHelpFile[] = "ZCONTACT.HLP";

// Walks the direct children of the MDI client and compares class names without regard to case.
// FrameClose uses the answer to choose between hiding and destroying the frame.
bool HasSpecialCard(HWND mdiClient) {
    if (!mdiClient) return false;
    for (HWND c = GetWindow(mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[64];
        if (GetClassNameA(c, name, sizeof name) && lstrcmpiA(name, kSpecialCardClass) == 0) return true;
    }
    return false;
}

HWND ActiveCard(HWND frame) {
    // The active child may be a window that is not a card. It is turned into null here, so the
    // command handlers receive either a card or null.
    HWND child = FrameGetActiveChild(frame);
    return CardIsCardWindow(child) ? child : nullptr;
}

// The editor of an active card in an edit is offered every message first.
bool OfferToEditor(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only WM_COMMAND is offered, whatever child is active. The test comes first because this
    // function runs for all messages of the frame, and asking for the active child costs a
    // SendMessage to the MDI client.
    if (msg != WM_COMMAND) return false;
    HWND child = FrameGetActiveChild(frame);
    // The tests run from left to right: card window, then in an edit, then the command itself.
    // FieldEditCommand is not called for a card that is merely shown. When it returns true the
    // frame does nothing more with the command.
    return CardIsCardWindow(child) && CardIsEditing(child) && FieldEditCommand(frame, child, msg, wParam, lParam);
}

// Carries out an id from the frame's command table. OnCommand has already decided whether the id
// may run, so nothing is tested here. Commands that concern a database receive the active card,
// which can be null.
void RunFrameCommand(HWND frame, UINT id) {
    switch (id) {
    case CMD_ABOUT: FrameAbout(frame); break;
    // Both open commands end in the same function. This one passes no card, whereas CMD_FILE_OPEN
    // passes the active one.
    case CMD_CARD_OPEN: DbOpenSelected(frame, nullptr, true); break;
    case CMD_FILE_OPEN: DbOpenSelected(frame, ActiveCard(frame), true); break;
    case CMD_DB_FIXPRIMARY: DbFixPrimaryContacts(frame); break;
    case CMD_DB_REBUILD: DbRebuildDatabase(frame); break;
    case CMD_DB_CONFIG: DbConfigureCard(frame, ActiveCard(frame)); break;
    case CMD_DB_CONVERT: DbConvertCommand(frame, ActiveCard(frame), nullptr); break;
    case CMD_DB_BACKUP: DbBackupDatabase(frame, ActiveCard(frame), nullptr, nullptr); break;
    case CMD_DB_RESTORE: DbRestoreDatabase(frame, ActiveCard(frame), nullptr, nullptr); break;
    case CMD_FILE_NEW: DbCreateNew(frame, nullptr); break;
    case CMD_FILE_COPY: DbCopyDatabase(frame, nullptr, nullptr, 0); break;
    case CMD_FILE_MERGE: DbMergeFromFile(frame, ActiveCard(frame), nullptr, nullptr, true); break;
    case CMD_FILE_PURGE: DbPurgeCard(frame, ActiveCard(frame), nullptr, 0); break;
    case CMD_DOCKING: FrameDockingWindow(frame); break;
    case CMD_CARD_CASCADE: FrameCascadeCards(frame); break;
    case CMD_CARD_ARRANGE: FrameArrangeIcons(frame); break;
    case CMD_EXIT: FrameClose(frame); break;
    case CMD_PREFERENCES: FramePreferences(frame); break;
    case CMD_LAUNCH_WP: FrameLaunchMenuItem(kProgramWordProcessor); break;
    case CMD_LAUNCH_TIME: FrameLaunchMenuItem(kProgramTimeManager); break;
    case CMD_LAUNCH_CLOCK: FrameLaunchMenuItem(kProgramGlobalClock); break;
    case CMD_LAUNCH_CALC: FrameLaunchMenuItem(kProgramCalculator); break;
    case CMD_LAUNCH_DIALER: FrameLaunchMenuItem(kProgramDialer); break;
    case CMD_LAUNCH_MAIL: FrameLaunchMenuItem(kProgramMail); break;
    case CMD_SEND_NOTE: MailCompose(frame, 1); break;
    case CMD_SEND_PHONE: MailCompose(frame, 2); break;
    case CMD_SEND_MERGE: MailCompose(frame, 4); break;
    case CMD_SEARCH_WINDOW: SearchListToggleMenu(frame); break;
    case CMD_MACRO_MANAGER: LaunchMacroManager(); break;
    case CMD_MACRO_RECORD: FrameMacroRecord(frame); break;
    case CMD_MACRO_PLAY: FrameMacroPlay(frame); break;
    case CMD_MACRO_STOP: FrameMacroStop(frame); break;
    case CMD_MACRO_EDITBAR: FrameEditMacroToolbar(frame); break;
    case CMD_MACRO_LOADBAR: FrameLoadMacroToolbar(frame); break;
    case CMD_HELP_CONTENTS: WinHelpA(frame, kHelpFile, HELP_INDEX, 0); break;
    case CMD_HELP_SEARCH: WinHelpA(frame, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("")); break;
    case CMD_HELP_HELP: WinHelpA(frame, kHelpFile, HELP_HELPONHELP, 0); break;
    default: break;  // not carried out by this build (greyed)
    }
}

// The card commands run on the active card; each handler tests the card.
void RunCardCommand(HWND frame, UINT id) {
    // The card is fetched once for the whole switch and is null when no card is active.
    HWND card = ActiveCard(frame);
    switch (id) {
    case CMD_CARD_CLOSE: CardClose(card); break;
    case CMD_CARD_CLOSEALL: CardCloseAll(frame); break;
    case CMD_SIDE_NEXT: CardShowNextSide(card); break;
    // Menu sides count from 1, CardShowSide counts from 0: CMD_SIDE4 shows side 3.
    case CMD_SIDE1: CardShowSide(card, 0); break;
    case CMD_SIDE2: CardShowSide(card, 1); break;
    case CMD_SIDE3: CardShowSide(card, 2); break;
    case CMD_SIDE4: CardShowSide(card, 3); break;
    case CMD_NEXT_RECORD:
        // A search that has no further record gives the refused-key signal and leaves the shown
        // record to the search function. The same holds for the previous record below.
        if (!SearchGotoNext(frame, card)) {
            CVNREFUSEDKEY();
            return;
        }
        break;
    case CMD_PREV_RECORD:
        if (!SearchGotoPrevious(frame, card)) {
            CVNREFUSEDKEY();
            return;
        }
        break;
    case CMD_NEXT_CONTACT: ContactSelectNext(frame, card); break;
    case CMD_PREV_CONTACT: ContactSelectPrevious(frame, card); break;
    case CMD_APPOINTMENT: CardViewAppointment(frame, card); break;
    case CMD_TOGGLE_CONTACTS: CardToggleContactPane(card); break;
    case CMD_TOGGLE_KEYWORDS: CardToggleKeywordPane(card); break;
    case CMD_INSERT: CardInsertRecordCommand(frame, card); break;
    case CMD_MODIFY: CardModifyRecord(frame, card); break;
    case CMD_DELETE: CardDeleteRecord(frame, card, true); break;
    case CMD_TAG: CardTagRecord(frame, card); break;
    case CMD_UNTAG: CardUntagRecord(frame, card); break;
    case CMD_TAG_INVERT: CardInvertTag(frame, card); break;
    case CMD_UTAG: CardUserTagRecord(frame, card); break;
    case CMD_UUNTAG: CardUserUntagRecord(frame, card); break;
    case CMD_UTAG_INVERT: CardInvertUserTag(frame, card); break;
    case CMD_ADD_CONTACT: CardInsertContactCommand(frame, card); break;
    case CMD_EDIT_CONTACT: CardModifyContact(frame, card); break;
    case CMD_REMOVE_CONTACT: ContactDelete(frame, card, true); break;
    case CMD_MAKE_PRIMARY: ContactMakePrimary(frame, card); break;
    case CMD_BOOKMARK_PLACE: CardPlaceBookmark(card); break;
    case CMD_NOTEPAD: NoteOpenNotepad(frame, card); break;
    case CMD_HISTORY: CardShowHistory(card); break;
    case CMD_BOOKMARK_GOTO: CardGotoBookmark(card); break;
    case CMD_SEARCH_SORT: SearchBySortFieldMenu(card); break;
    case CMD_SEARCH_PTAGS: SearchByTags(card, SearchListIsOn(frame)); break;
    case CMD_SEARCH_UTAGS: SearchByUserTags(card, SearchListIsOn(frame)); break;
    case CMD_SEARCH_SELECTED: SearchBySelection(card, true, SearchListIsOn(frame)); break;
    case CMD_SEARCH_KEYWORD: SearchByKeyword(card, nullptr, SearchListIsOn(frame)); break;
    case CMD_SEARCH_OPEN: SearchShowList(card); break;
    case CMD_SEARCH_KEEP: CardSaveSearchState(card); break;
    case CMD_SEARCH_RETURN: CardRestoreSearchState(card); break;
    case CMD_KEYWORDS: KeywordOpenListDialog(frame, card); break;
    case CMD_ACTION_START: ActionStart(card); break;
    case CMD_ACTION_STOP: ActionStop(card); break;
    case CMD_GROUP_RESETTIMER: ActionResetTimeMenu(card); break;
    case CMD_CLIP_DOWNLOAD: ClipDownloadMenu(frame, card); break;
    case CMD_PASTE: ClipPasteRecord(frame, card); break;
    // These ids share one handler, which is given the id to tell them apart. The print and mail
    // merge ids further down work the same way.
    case CMD_CLIP_UPLOAD: case CMD_CLIP_COUNT: case CMD_CLIP_WIPE: case CMD_CUT: case CMD_COPY: case CMD_COPY_SELECTED:
        ClipUploadMenuCommand(frame, card, id); break;
    case CMD_IMPORT: ImpExpImportMenu(frame, card); break;
    case CMD_EXPORT: ImpExpExportMenu(frame, card); break;
    case CMD_PRINT_REPORT: case CMD_PRINT_LETTER: case CMD_PRINT_LABELS: case CMD_PRINT_FAX: case CMD_MAIL_MERGE:
        HandoffMenuCommand(frame, id); break;
    // An id not listed above is handed to the group commands, so a new card command needs its own
    // case here to be carried out by this function.
    default: GroupMenuCommand(card, id); break;  // others are not carried out by this build (greyed)
    }
}

// WM_COMMAND: the frame's table, the user launch items, then the card table.
LRESULT OnCommand(HWND frame, FrameState* s, WPARAM wParam, LPARAM lParam) {
    // The low word is the command id. The high word, which tells menu, accelerator and control
    // notifications apart, is not looked at, so the three run the same command.
    UINT id = LOWORD(wParam);
    if ((id == ID_MACRO_TOOLBAR || id == ID_LAUNCHBAR) && lParam)
        FrameSetStatusText(frame, reinterpret_cast<const char*>(lParam));
    if (IsFrameCommand(static_cast<uint16_t>(id))) {
        // A command that is disabled still runs when FrameMacroCommandStops accepts its id.
        if (FrameCommandEnabled(frame, id) || FrameMacroCommandStops(id)) RunFrameCommand(frame, id);
    } else if (id >= CMD_LAUNCH_USER_FIRST && id <= CMD_LAUNCH_USER_LAST) {
        // User launch items are numbered from 0 by their distance from the first id:
        // CMD_LAUNCH_USER_FIRST + 2 starts item 2.
        FrameLaunchUserItem(static_cast<int>(id - CMD_LAUNCH_USER_FIRST));
    }
    // This is a separate test, not a further else, so an id listed in both tables would run in
    // both. A card command ends here with 0 even when it is disabled.
    if (IsCardCommand(static_cast<uint16_t>(id))) {
        if (FrameCommandEnabled(frame, id)) RunCardCommand(frame, id);
        return 0;
    }
    return DefFrameProcA(frame, s ? s->mdiClient : nullptr, WM_COMMAND, wParam, lParam);
}

// Keeps the help stack in step with the highlighted menu item, with at most one context pushed by
// the menu at a time. The caller makes sure that s is not null.
void OnMenuSelect(HWND frame, FrameState* s, WPARAM wParam, LPARAM lParam) {
    UINT item = LOWORD(wParam);
    UINT flags = HIWORD(wParam);
    HANDLE help = Program().helpStack;
    // Windows reports a closed menu with flags 0xFFFF and no menu handle. The context pushed for
    // the last item is taken off then, or it would stay on the stack after the menu has gone.
    if (flags == 0xFFFF && lParam == 0) {
        if (s->menuHelpPushed && help) POPHELPCONTEXT(help);
        s->menuHelpPushed = false;
    } else if (!(flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU))) {
        if (help) {
            // The old item's context comes off before the new one goes on, so moving over ten
            // items leaves one entry, not ten. The flag records whether the push succeeded, which
            // prevents a pop without a matching push.
            if (s->menuHelpPushed) POPHELPCONTEXT(help);
            s->menuHelpPushed = PUSHHELPCONTEXT(help, item) != 0;
        }
    }
    FrameSetStatusTextById(frame, flags == 0xFFFF ? 0 : item);
}

}  // namespace

// The pointer is kept in the window's extra bytes. It is null before WM_NCCREATE has stored it and
// again after WM_NCDESTROY has cleared it, so callers must test the result.
FrameState* GetFrameState(HWND frame) {
    return frame ? reinterpret_cast<FrameState*>(GetWindowLongPtrA(frame, kFrameStateSlot)) : nullptr;
}

// Null covers three cases alike: a frame without state, a frame whose MDI client is not there yet,
// and a client with no child open.
HWND FrameGetActiveChild(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->mdiClient) return nullptr;
    return reinterpret_cast<HWND>(SendMessageA(s->mdiClient, WM_MDIGETACTIVE, 0, 0));
}

// Reads the kind from the child's extra window bytes, so the child must belong to a window class
// that reserves kChildKindSlot.
int FrameChildKind(HWND child) {
    if (!child) return kChildNone;
    return static_cast<int>(GetWindowLongPtrA(child, kChildKindSlot));
}

// While a special card is among the children, the frame is hidden and disabled instead of
// destroyed, and the hidden slot is set to 1 to mark this state. Without one, DestroyWindow leads
// through WM_DESTROY to FrameShutDown.
void FrameClose(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (s && HasSpecialCard(s->mdiClient)) {
        ShowWindow(frame, SW_HIDE);
        EnableWindow(frame, FALSE);
        SetWindowLongPtrA(frame, kFrameHiddenSlot, 1);
        return;
    }
    DestroyWindow(frame);
}

void FrameShutDown(HWND frame) {
    FrameState* s = GetFrameState(frame);
    // Shutdown can be asked for twice, by WM_ENDSESSION and then by WM_DESTROY. The flag is set
    // before any work is done, so a call that comes in during the shutdown returns as well.
    if (!s || s->shutDown) return;
    s->shutDown = true;
    ContactProgram& p = Program();
    // View, docking, placement, cards and macro toolbars are written while their windows still
    // exist and the world is still open. Without a world nothing is written, but the windows and
    // menus are still taken down.
    if (p.world) {
        SettingsWriteView(frame);
        SettingsWriteDocking(frame);
        FrameWritePlacement(frame);
        FrameWriteCards(frame);
        FrameWriteMacroToolbars(frame);
    }
    FrameDestroyMacroToolbars(frame);

    // A menu attached to a window is destroyed along with it. Detaching the bar first leaves all
    // bars to the loop below, which destroys them itself.
    SetMenu(frame, nullptr);
    // The shared pop-ups hang in every bar: take them out before a bar is
    // destroyed, then destroy each once.
    for (HMENU bar : s->bars) {
        if (!bar) continue;
        // Counts down because RemoveMenu moves the later items up by one. If item 3 of 0 to 4 is
        // removed, the old item 4 becomes 3, and it has been looked at already.
        for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
            HMENU sub = GetSubMenu(bar, i);
            if (sub && (sub == s->macroPopup || sub == s->cardPopup || sub == s->helpPopup || sub == s->launchPopup))
                RemoveMenu(bar, i, MF_BYPOSITION);
        }
        // DestroyMenu also destroys the submenus still hanging in the bar. Those that belong to
        // one bar go with it here; the shared ones were detached above and follow in the next
        // loop.
        DestroyMenu(bar);
    }
    // The list holds the addresses of the four members, so the loop can clear them too and no
    // stale handle stays in the state.
    for (HMENU* m : {&s->launchPopup, &s->macroPopup, &s->cardPopup, &s->helpPopup}) {
        if (*m) DestroyMenu(*m);
        *m = nullptr;
    }
    for (HMENU& bar : s->bars) bar = nullptr;

    StatusPanelDestroy(frame);
    // The world is closed after the settings have been written and the status panel is gone. The
    // flag is then cleared for code that tests it later.
    if (p.world) DESTROYWORLD(frame);
    p.world = false;
    FrameAnnounceExit(frame);
}

// Places the frame's parts for a client area of the given size. First the thickness of each bar is
// collected, then FrameLayoutRects turns these into rectangles, then the windows are moved. It
// does not show or hide anything; FrameRelayout does that.
void FrameLayout(HWND frame, int width, int height) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    const ContactSettings& set = Program().settings;
    FrameBars bars;
    bars.width = width;
    bars.height = height;
    // A bar takes up room only when its window exists and its setting is on; otherwise its height
    // is 0 and the space goes to the other parts. The launch bar and the status panel depend here
    // on their window alone.
    bars.toolbar = s->shownToolbar && set.toolBar ? CVNMACRO_TOOLBAR_HEIGHT : 0;
    bars.status = s->statusBar && set.statusBar ? s->statusHeight : 0;
    bars.tabs = s->tabStrip && set.cardList ? CardListHeight() : 0;
    bars.launch = s->launchBar ? FrameLaunchBarWidth() : 0;
    bars.panel = s->statusPanel ? StatusPanelHeight(set.statusPanel, CardUnitsNow().my) : 0;
    const FrameRects r = FrameLayoutRects(bars);
    // Parts that have not been created are null and are passed over, so the layout also works
    // while the frame is still being built.
    auto place = [](HWND w, const CardRect& at, BOOL repaint) {
        if (w) MoveWindow(w, at.left, at.top, at.Width(), at.Height(), repaint);
    };
    place(s->shownToolbar, r.toolbar, TRUE);
    place(s->launchBar, r.launch, TRUE);
    place(s->statusBar, r.status, TRUE);
    place(s->tabStrip, r.tabs, TRUE);
    place(s->statusPanel, r.panel, TRUE);
    place(s->mdiClient, r.client, TRUE);
    // The toolbars not on show are kept at the full frame width as well, without a repaint, so
    // that one of them already has a fitting size when it becomes the shown one.
    CardRect bar = {0, 0, width, CVNMACRO_TOOLBAR_HEIGHT};
    for (HWND t : s->toolbars)
        if (t != s->shownToolbar) place(t, bar, FALSE);
}

// Applies changed view settings: it sets which bars are visible, then lays the frame out again and
// repaints. FrameLayout reads the same settings, so visibility and reserved space agree.
void FrameRelayout(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    const ContactSettings& set = Program().settings;
    // SW_SHOWNA shows a bar without activating it, so switching a bar on does not take the focus
    // away from the card.
    if (s->shownToolbar) ShowWindow(s->shownToolbar, set.toolBar ? SW_SHOWNA : SW_HIDE);
    if (s->statusBar) ShowWindow(s->statusBar, set.statusBar ? SW_SHOWNA : SW_HIDE);
    if (s->tabStrip) ShowWindow(s->tabStrip, set.cardList ? SW_SHOWNA : SW_HIDE);
    RECT area;
    GetClientRect(frame, &area);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    FrameLayout(frame, area.right, area.bottom);
    for (HWND w : {s->mdiClient, s->shownToolbar, s->statusBar, s->tabStrip, s->statusPanel})
        if (w) InvalidateRect(w, nullptr, FALSE);
}

// A message passes through up to three stages. The editor of a card in an edit may take a command;
// then a notepad or history child may answer a command, a close or an end-of-session query; what
// remains goes to the switch. A stage that answers ends the handling, so the order decides who
// wins.
extern "C" LRESULT CALLBACK CARDFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    FrameState* s = GetFrameState(frame);
    if (OfferToEditor(frame, msg, wParam, lParam)) return 0;
    // Close and end-of-session queries are included so that an active notepad or history window
    // can give its own answer before the frame closes. The result it sets is returned unchanged.
    if (s && (msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_QUERYENDSESSION)) {
        HWND card = ActiveCard(frame);
        LRESULT result = 0;
        if (card && CardGetKind(card) == kChildNotepad && NoteMenuCommand(frame, card, msg, wParam, &result))
            return result;
        if (card && CardGetKind(card) == kChildHistory && HistoryMenuCommand(frame, card, msg, wParam, &result))
            return result;
    }
    switch (msg) {
    case WM_NCCREATE:
        // The state is created with the first part of window creation, so that later messages find
        // it. The MDI client does not exist yet, which is why DefFrameProcA gets null.
        s = new FrameState;
        SetWindowLongPtrA(frame, kFrameStateSlot, reinterpret_cast<LONG_PTR>(s));
        SetWindowLongPtrA(frame, kFrameHiddenSlot, 0);
        return DefFrameProcA(frame, nullptr, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The slot is cleared before the state is deleted, so GetFrameState returns null from here
        // on. WM_DESTROY arrives earlier than this message, and FrameShutDown therefore still has
        // the state to work with.
        SetWindowLongPtrA(frame, kFrameStateSlot, 0);
        delete s;
        return DefFrameProcA(frame, nullptr, msg, wParam, lParam);
    case WM_COPYDATA: {
        suitemsg::Received in;
        // Data that does not decode as a suite message goes on to the default handling.
        if (suitemsg::Decode(wParam, lParam, &in)) return FrameOnSuiteMessage(frame, in);
        break;
    }
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        FrameShutDown(frame);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // DefWindowProcA is used on purpose: DefFrameProcA would stretch the MDI client over the
        // whole client area and cover the bars that FrameLayout places.
        DefWindowProcA(frame, msg, wParam, lParam);
        FrameLayout(frame, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS: {
        // The frame takes no typing itself and passes the focus on to the active child. With no
        // child the focus stays where it is.
        HWND child = FrameGetActiveChild(frame);
        if (child) SetFocus(child);
        return 0;
    }
    case WM_CLOSE:
        FrameClose(frame);
        return 0;
    case WM_ENDSESSION:
        // wParam is zero when the session's end was called off, and the frame must then keep
        // running. When it is set, the process may be ended without a WM_DESTROY, so the settings
        // are saved here.
        if (wParam) FrameShutDown(frame);
        return 0;
    case WM_COMMAND:
        return OnCommand(frame, s, wParam, lParam);
    case WM_INITMENU:
        // Menu states are brought up to date just before a menu opens.
        FrameUpdateMenus(frame);
        return 0;
    case WM_MENUSELECT:
        if (s) OnMenuSelect(frame, s, wParam, lParam);
        return 0;
    case kFrameShowHelp:
        FrameShowHelp();
        return 0;
    case kFrameDock:
    case kFrameUndock: {
        HWND status = reinterpret_cast<HWND>(wParam), asking = reinterpret_cast<HWND>(lParam);
        // Both messages carry the status window in wParam and the asking window in lParam; the
        // message alone decides between docking and undocking.
        if (msg == kFrameDock) ContactDock(frame, status, asking);
        else ContactUndock(frame, status, asking);
        return 0;
    }
    case kFrameRunExecute:
        DdeOnRunExecute(frame);
        return 0;
    case kFrameDdePoke:
        DdeOnCommandPoke(frame, wParam);
        return 0;
    case kFrameDdeClientLeft:
        DdeOnClientLeft(frame, wParam);
        return 0;
    case kFrameRunFunction:
        DdeOnRunFunction(frame);
        return 0;
    case kFrameRunObject:
        DdeOnRunObject(frame);
        return 0;
    case kFrameRunVariable:
        DdeOnRunVariable(frame);
        return 0;
    case kFrameRunRecSel:
    case kFrameRunImport:
    case kFrameRunExport:
        DdeOnRunWorkRequest(frame, lParam);
        return 0;
    case kFrameDockingPreferences:
        FrameDockingPreferences(frame);
        return 0;
    default:
        // This range is answered with 0 instead of going to DefFrameProcA. The cases above are
        // matched first, so a message handled there is not affected.
        if (msg >= WM_USER + 1 && msg <= WM_USER + 11) return 0;  // requests of parts not in this build
        break;
    }
    return DefFrameProcA(frame, s ? s->mdiClient : nullptr, msg, wParam, lParam);
}

}  // namespace contact
