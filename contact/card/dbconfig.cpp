// Database configuration: the command with its refusals, the tabbed dialog
// DBCFG over the block, and OK's apply.
#include "contact/card/dbconfig.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbconfigpages.h"
#include "contact/card/dbconfigres.h"
#include "contact/card/dbcreateres.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbrebuild.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/logic/menurules.h"
#include "controls/cvnctl_tabdialog.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Runs the configuration dialog over a private copy of a card's database header and, after OK,
// writes that copy back. DbConfigureCard goes through the refusals, fills the block and opens the
// dialog. The dialog procedure finds its state in DWLP_USER and passes what it doesn't handle
// itself to the page on show. Pages store their controls into the block when they are left, and OK
// stores the last one, so the block is complete when DbApplyConfiguration takes it over.
constexpr int kRightTools = 11;
// Posted by the dialog to itself, so that the tabs get the focus after WM_INITDIALOG has returned
// TRUE and the dialog manager has set its own default focus.
constexpr UINT kFocusTabs = WM_APP + 1;

HWND Tabs(HWND dialog) { return GetDlgItem(dialog, IDC_CFG_TABS); }

// The tab control lies behind the page's controls and, clipping its
// siblings, never paints over them.
void KeepTabsBehind(HWND dialog) {
    SetWindowPos(Tabs(dialog), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL OnInitDialog(HWND dialog, DbConfigBlock* block) {
    auto* s = new DbConfigDialog;
    s->block = block;
    for (int i = 0; i < kConfigPages; ++i) {
        TabPageEntry& e = s->pages[static_cast<size_t>(i)];
        wsprintfA(e.nameId, "%u", kConfigPageInfo[i].title);
        e.proc = kConfigPageInfo[i].proc;
        e.templateId = kConfigPageInfo[i].templateId;
    }
    // From here on DbConfigDialogOf finds the state. Messages that arrive before WM_INITDIALOG
    // find null and are answered with FALSE.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    CENTRECHILDWINDOW(dialog);
    HWND tabs = Tabs(dialog);
    SendMessageA(tabs, TABDLG_SETCOLUMNS, 4, 0);
    SendMessageA(tabs, TABDLG_SETROWS, 2, 0);
    for (int i = 0; i < kConfigPages; ++i)
        SendMessageA(tabs, TABDLG_SETTITLE, i, reinterpret_cast<LPARAM>(TextLoad(kConfigPageInfo[i].title)));
    // Goes by the level at opening, so choosing the conversion on the General page doesn't enable
    // the History tab in this run.
    if (block->copy.openingLevel < 2) SendMessageA(tabs, TABDLG_ENABLEPAGE, kHistoryPage, MAKELPARAM(0, 0));
    // The first page is shown by the same path as a tab click. It is posted ahead of kFocusTabs,
    // so the page is up before the focus moves.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CFG_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
    PostMessageA(dialog, kFocusTabs, 0, 0);
    return TRUE;
}

void OnTabsChanging(HWND dialog, DbConfigDialog& s) {
    HWND tabs = Tabs(dialog);
    const int page = static_cast<int>(SendMessageA(tabs, TABDLG_GETSEL, 0, 0));
    if (page < 0 || page >= kConfigPages) return;
    if (page != s.current) {
        HANDLE help = Program().helpStack;
        // One pop and one push keep the stack at the depth that DbConfigureCard's single pop
        // expects. The first pop here takes off the 8015 pushed there.
        POPHELPCONTEXT(help);
        PUSHHELPCONTEXT(help, kConfigPageInfo[page].help);
        DlgShowTabPage(0, dialog, s.current, s.pages.data());
        // Forwarded messages go to the page that current names, so it must change after the old
        // page is left and before the new one is shown.
        s.current = page;
        DlgShowTabPage(1, dialog, page, s.pages.data());
    }
    KeepTabsBehind(dialog);
}

void End(HWND dialog, DbConfigDialog& s, INT_PTR result) {
    // The other pages stored when they were left. This must precede DlgFreeTabPages, because a
    // page reads its values from its controls.
    if (result == IDOK && s.current >= 0)
        s.pages[static_cast<size_t>(s.current)].proc(dialog, kTabPageStore, 0, 0);
    DlgFreeTabPages(s.pages.data());
    EndDialog(dialog, result);
}

INT_PTR OnCommand(HWND dialog, DbConfigDialog& s, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case IDC_CFG_TABS:
        if (TabDialogNoticeCode(wParam) == TABDLGN_CHANGING) {
            OnTabsChanging(dialog, s);
        } else {
            KeepTabsBehind(dialog);
            DlgRevealTabPage(dialog, s.current, s.pages.data());
        }
        return TRUE;
    case IDOK: End(dialog, s, IDOK); return TRUE;
    case IDCANCEL: End(dialog, s, IDCANCEL); return TRUE;
    case IDC_CFG_HELP: {
        const int page = static_cast<int>(SendMessageA(Tabs(dialog), TABDLG_GETSEL, 0, 0));
        if (page >= 0 && page < kConfigPages) SHOWHELPCONTEXT(Program().helpStack, kConfigPageInfo[page].help);
        return TRUE;
    }
    default:
        // No page is on show until the first TABDLGN_CHANGING has been handled.
        if (s.current < 0) return FALSE;
        return s.pages[static_cast<size_t>(s.current)].proc(dialog, WM_COMMAND, wParam, lParam);
    }
}

// True stops the command. ActionStopIfRunning comes last because it alone may change something, so
// an action isn't stopped for a command that is refused anyway.
bool Refused(HWND card) {
    if (!card || !CardGetDatabase(card)) return true;
    if (!HasRight(Program().rights, 0, kRightTools)) return true;
    if (CardWord(card, kSlotRestricted)) return true;
    return !ActionStopIfRunning(card);
}

void SayNotStored(HWND card) {
    _MESSAGEBOXHELP(card, Program().helpStack, 0, CVNMB_OK | CVNMB_ERROR, TextLoad(IDS_DBC_ERROR), "%s",
                    TextLoad(IDS_CFG_NOT_STORED));
}

}  // namespace

DbConfigDialog* DbConfigDialogOf(HWND dialog) {
    return reinterpret_cast<DbConfigDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

extern "C" INT_PTR CALLBACK DBCONFIGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<DbConfigBlock*>(lParam));
    DbConfigDialog* s = DbConfigDialogOf(dialog);
    if (!s) return FALSE;
    switch (msg) {
    case WM_COMMAND: return OnCommand(dialog, *s, wParam, lParam);
    case kFocusTabs: SetFocus(Tabs(dialog)); return TRUE;
    case WM_NCDESTROY:
        // Cleared before the delete, so that DbConfigDialogOf can't return a freed state.
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        delete s;
        return FALSE;
    case kTabPageStore: return FALSE;  // the dialog's own; a page stores only when it is left
    default:
        if (s->current < 0) return FALSE;
        return s->pages[static_cast<size_t>(s->current)].proc(dialog, msg, wParam, lParam);
    }
}

bool DbConfigureCard(HWND frame, HWND card) {
    if (Refused(card)) return false;
    auto block = std::make_unique<DbConfigBlock>();
    block->card = card;
    block->frame = frame;
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return false;
    DbConfigCopyFrom(*h, block->copy);
    // The lock covers only the copying and isn't held while the modal dialog runs.
    CardUnlockHeader(card);

    ContactProgram& p = Program();
    PUSHHELPCONTEXT(p.helpStack, 8015);
    const INT_PTR r = DialogBoxParamA(p.instance, IDD_DBCFG, frame, DBCONFIGDLGPROC, reinterpret_cast<LPARAM>(block.get()));
    POPHELPCONTEXT(p.helpStack);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), IDD_DBCFG);
    bool applied = false;
    if (r == IDOK) {
        applied = DbApplyConfiguration(frame, card, block.get());
        // Applying can close the card when the reopen fails, so the window is tested before it is
        // refreshed.
        if (IsWindow(card) && CardGetDatabase(card)) CardRefreshAll(card);
    }
    // Wipes the password slots before the block is freed, after Cancel as well as OK.
    // SecureZeroMemory is used because a plain memset before a free may be optimised away.
    SecureZeroMemory(&block->copy.normal, sizeof block->copy.normal);
    SecureZeroMemory(&block->copy.restricted, sizeof block->copy.restricted);
    return applied;
}

bool DbApplyConfiguration(HWND frame, HWND card, DbConfigBlock* block) {
    cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return false;
    DbConfigCopy& c = block->copy;
    ContactProgram& p = Program();
    if (c.config.level != c.openingLevel) {
        const int answer = _MESSAGEBOXHELP(card, p.helpStack, 8126, CVNMB_YESNO | CVNMB_QUESTION,
                                           TextLoad(IDS_CFG_VERSION_CAPTION), "%s", TextLoad(IDS_CFG_VERSION_QUESTION));
        // No takes back only the level: opened at 0 with 2 chosen, 0 is stored together with the
        // other edits.
        if (answer != IDYES) c.config.level = static_cast<uint8_t>(c.openingLevel);
    }
    // Copied before DbConfigCopyInto overwrites the header, because the index rebuild compares the
    // old definitions with the new ones.
    std::vector<cvndb::FieldDef> oldDefs(h->config.fields, h->config.fields + cvndb::kFields);
    std::vector<cvndb::FieldDef> newDefs(c.config.fields, c.config.fields + cvndb::kFields);
    auto before = std::make_unique<cvndb::DbHeader>(*h);
    // Has to be asked before the copy goes in; afterwards the header and the block would agree.
    const bool passwords = DbConfigPasswordsChanged(c, *h);
    DbConfigCopyInto(c, *h);
    auto notice = std::make_unique<CardConfigNotice>();
    notice->config = h->config;
    CardUnlockHeader(card);

    // The pointer h isn't used past the unlock; the failure path locks again and takes a new one.
    if (WRITE_DBHEADER(CardGetDatabase(card), 1) != cvndb::kDbOk) {
        // Nothing was stored: the card goes on with what it had.
        if ((h = CardLockHeader(card)) != nullptr) {
            *h = *before;
            CardUnlockHeader(card);
        }
        SecureZeroMemory(before.get(), sizeof *before);
        SayNotStored(card);
        return false;
    }
    SecureZeroMemory(before.get(), sizeof *before);
    if (passwords)
        _MESSAGEBOXHELP(card, p.helpStack, 8118, CVNMB_OK, TextLoad(IDS_DBC_PW_CAPTION), "%s",
                        TextLoad(IDS_DBC_PW_CHANGED));
    // The header is already written, so the result stays true, but the rebuild and the broadcast
    // need an open database and are skipped.
    if (!CardReopenDatabase(frame, card)) return true;  // stored; the card closed after its error box
    DbRebuildChangedIndexes(card, oldDefs.data(), newDefs.data());
    // Read after the reopen, so that receivers get the current database. The notice is freed on
    // return, so its pointer holds only during the broadcast.
    notice->db = CardGetDatabase(card);
    CardBroadcast(frame, card, kCardConfigChanged, 0, reinterpret_cast<LPARAM>(notice.get()));
    return true;
}

}  // namespace contact
