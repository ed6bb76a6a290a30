// The merge/purge wizard: modal pages that load, design and save the
// caller's definition in place, and MergePurgeRun / MergePurgeEditDefinition.
#include <windows.h>

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/logic/mergepurgewiz.h"
#include "contact/records/mergepurge.h"
#include "contact/records/mergepurgeres.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Runs the merge/purge wizard as a chain of modal dialogs that all edit one definition. The two
// entry points build an MpPage on their stack and let MergePurgeWizardDrive choose step numbers;
// RunStep turns a step into a dialog through RunPage. Each dialog procedure stores the MpPage
// pointer in WM_INITDIALOG, and its handlers write to the caller's definition and end the dialog
// with a result that steers the drive. Since edits go straight into that definition, cancelling
// does not take back what earlier pages wrote.
constexpr char kSection[] = "Contact Manager";
constexpr char kPathKey[] = "sMPDPath";

// What every page gets: the definition edited, the database whose fields
// are listed, and for the start and end pages the title, the file-name
// buffer and the control focused first.
struct MpPage {
    // Owned by the caller of the wizard and changed in place; the pages hold no working copy of
    // it.
    MergePurgeDefinition* d = nullptr;
    HDB db = nullptr;
    const char* title = "";
    std::string* fileName = nullptr;
    // A control id, set by RunStep before the start and end pages; the other pages do not read it.
    int focus = 0;
    // The context of the page now showing, written by RunPage and used by its Help button.
    DWORD help = 0;
};

// Gives null until Adopt has run, so handlers may use it only after WM_INITDIALOG.
MpPage* PageOf(HWND dlg) { return reinterpret_cast<MpPage*>(GetWindowLongPtrA(dlg, DWLP_USER)); }

// Only the pointer is stored; the MpPage must outlive the dialog, which holds because RunPage is
// modal and its callers keep the page on their stack.
MpPage* Adopt(HWND dlg, LPARAM lParam) {
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    return reinterpret_cast<MpPage*>(lParam);
}

std::string FieldName(HDB db, int f) {
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return {};
    // The name may fill its array with no terminator, hence the bounded length. It is copied
    // before the unlock because the header may be read only while locked.
    std::string name(h->config.fields[f].name, strnlen(h->config.fields[f].name, sizeof h->config.fields[f].name));
    UNLOCK_DBHEADER(db);
    return name;
}

bool FieldIndexed(HDB db, int f) {
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    // Taken into a local so that nothing is read from the header after the unlock. Without a
    // database no field counts as indexed.
    const bool on = h->config.fields[f].options & cvndb::kFieldIndexed;
    UNLOCK_DBHEADER(db);
    return on;
}

void Help(MpPage* p) {
    if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, p->help);
}

INT_PTR RunPage(const char* name, HWND owner, DLGPROC proc, MpPage& p, DWORD help) {
    p.help = help;
    const INT_PTR r = RecordsDialogRun(name, owner, proc, reinterpret_cast<LPARAM>(&p), help);
    // A result of -1 is how the Windows dialog calls report that a dialog could not be created;
    // taking it as Cancel ends the wizard instead of passing on an unknown result.
    return r == -1 ? kMpPageCancel : r;
}

// Loading and saving share this stored folder, so each picker opens where the last file was
// chosen. It is empty when nothing has been stored yet.
std::string Folder() {
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kSection, kPathKey, "", folder, sizeof folder);
    return folder;
}
void KeepFolder(const std::string& file) {
    WRITECVNPROFILESTRING(kSection, kPathKey, std::string(cvnfile::FolderOf(file)).c_str());
}

// Load on the start page: true when a definition was read.
bool LoadDefinition(HWND dlg, MpPage* p) {
    char file[MAX_PATH] = "";
    const FileTypeHandlers* type = MergePurgeTypeTableAcquire();
    const BOOL chosen = SELFILE(dlg, Program().helpStack, HELP_MP_LOAD, TextLoad(IDS_MP_LOAD_TITLE),
                                Folder().c_str(), file, type);
    // Released before the result is tested, so the early return below cannot leave the type table
    // held.
    MergePurgeTypeTableRelease();
    // A cancelled picker or an unreadable file ends here, before the file name and the stored
    // folder are changed.
    if (!chosen || !MergePurgeLoadDefinition(p->d, file)) return false;
    MpFitLoadedToMode(p->d);
    if (p->fileName) *p->fileName = file;
    KeepFolder(file);
    return true;
}

void SaveDefinition(HWND dlg, MpPage* p) {
    char file[MAX_PATH] = "", description[41] = "";
    const FileTypeHandlers* type = MergePurgeTypeTableAcquire();
    const BOOL named = NEWFILE(dlg, Program().helpStack, HELP_MP_SAVE, TextLoad(IDS_MP_SAVE_TITLE), Folder().c_str(),
                               file, description, 1, type);
    MergePurgeTypeTableRelease();
    if (!named) return;
    // The name and folder are kept before the write, so they change even when the save then fails.
    if (p->fileName) *p->fileName = file;
    KeepFolder(file);
    std::string ansi = description;
    // CharToOemBuffA converts exactly the given number of bytes and adds no terminator, so the
    // target gets its full size first.
    std::string oem(ansi.size(), '\0');
    CharToOemBuffA(ansi.c_str(), oem.data(), static_cast<DWORD>(ansi.size()));
    // A failed write is only signalled to the user; the page stays open and another save can be
    // tried.
    if (!MergePurgeSaveDefinition(*p->d, file, oem, nullptr)) CVNREFUSEDKEY();
}

// ---- start and end pages

BOOL MainOnInit(HWND dlg, MpPage* p) {
    SetWindowTextA(dlg, p->title);
    if (HWND focus = GetDlgItem(dlg, p->focus)) {
        SetFocus(focus);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its default control.
        return FALSE;
    }
    return TRUE;
}

// Serves the two start pages and the end page, whose buttons share these ids. Saving, help and a
// load that fails leave the page open.
void MainOnCommand(HWND dlg, MpPage* p, int id) {
    switch (id) {
    case IDC_MP_NEW:
        // Resets the definition before the later pages show it, whereas Edit goes on with its
        // present values.
        MergePurgeDefaultDefinition(p->d);
        EndDialog(dlg, kMpPageContinue);
        break;
    case IDC_MP_LOAD:
        if (LoadDefinition(dlg, p)) EndDialog(dlg, kMpPageLoaded);
        break;
    case IDC_MP_EDIT: EndDialog(dlg, kMpPageContinue); break;
    case IDC_MP_SAVE: SaveDefinition(dlg, p); break;
    case IDC_MP_BACK: EndDialog(dlg, kMpPageBack); break;
    case IDOK: EndDialog(dlg, kMpPageOk); break;
    case IDCANCEL: EndDialog(dlg, kMpPageCancel); break;
    case IDC_MP_HELP: Help(p); break;
    default: break;
    }
}

// ---- field lists

void FillMarked(HWND list, const MpPage* p, bool match) {
    // Read before the list is emptied, since LB_RESETCONTENT also drops the selection.
    const LRESULT keep = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int f = 0; f < cvndb::kFields; ++f) {
        // Leaving the surname out of the update list shifts the fields after it, so a list
        // position is no longer a field number.
        if (!match && f == kSurnameField) continue;
        const bool marked = match ? MpMatchMarked(*p->d, f) : (p->d->update[f] & kUpdateCopied) != 0;
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(MpMarkedFieldEntry(f, marked, FieldName(p->db, f)).c_str()));
        // The field number travels with the entry, and SelectedField reads it back from there.
        SendMessageA(list, LB_SETITEMDATA, at, f);
    }
    // With no earlier selection LB_GETCURSEL gave -1 and the first entry is selected. Setting it
    // by message sends no LBN_SELCHANGE, so callers refresh the check box themselves.
    SendMessageA(list, LB_SETCURSEL, keep < 0 ? 0 : keep, 0);
}

// Returns the field number, not the list position, or -1 when nothing is selected.
int SelectedField(HWND list) {
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<int>(SendMessageA(list, LB_GETITEMDATA, at, 0));
}

// Passing the parameter's address works because SendMessageA returns only after the list has
// handled the message. The distance is in dialog template units.
void SetTabStop(HWND list, int units) { SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&units)); }

// The check box of the selected field: its bit, enabled when the field counts.
void ShowFieldBit(HWND dlg, const MpPage* p, int box, bool match) {
    const int f = SelectedField(GetDlgItem(dlg, IDC_MP_LIST));
    // With no selection the word is 0, which leaves the box clear and disabled.
    const uint16_t word = f < 0 ? 0 : match ? p->d->match[f] : p->d->update[f];
    const bool on = f >= 0 && (match ? MpMatchMarked(*p->d, f) : (word & kUpdateCopied) != 0);
    EnableWindow(GetDlgItem(dlg, box), on);
    // Both arrays keep their check box in bit 0x0002. It is shown even for an unmarked field, so a
    // box can be ticked and greyed at once.
    CheckDlgButton(dlg, box, (word & 0x0002) ? BST_CHECKED : BST_UNCHECKED);
}

BOOL FieldListOnInit(HWND dlg, MpPage* p, int box, bool match) {
    SetTabStop(GetDlgItem(dlg, IDC_MP_LIST), 22);
    // Filling comes first because it sets the selection that ShowFieldBit reads.
    FillMarked(GetDlgItem(dlg, IDC_MP_LIST), p, match);
    ShowFieldBit(dlg, p, box, match);
    return TRUE;
}

void SetFieldBit(HWND dlg, MpPage* p, int box, bool match) {
    const int f = SelectedField(GetDlgItem(dlg, IDC_MP_LIST));
    if (f < 0) return;
    uint16_t& word = match ? p->d->match[f] : p->d->update[f];
    // Only this bit changes: a word of 0x0005 becomes 0x0007 when the box is ticked and 0x0005
    // again when it is cleared.
    word = IsDlgButtonChecked(dlg, box) ? word | 0x0002 : word & ~0x0002;
}

// ---- dialog procedures

INT_PTR CALLBACK MPMAINDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Adopt has to run first, because MainOnInit needs the page and later commands find it through
    // PageOf.
    case WM_INITDIALOG: return MainOnInit(dlg, Adopt(dlg, lParam));
    case WM_COMMAND: MainOnCommand(dlg, PageOf(dlg), LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

BOOL SortOnInit(HWND dlg, MpPage* p) {
    HWND list = GetDlgItem(dlg, IDC_MP_LIST);
    SetTabStop(list, 8);
    for (int f = 0; f < cvndb::kFields; ++f) {
        // Only indexed fields are offered, as the run needs an index on its sort field.
        if (!FieldIndexed(p->db, f)) continue;
        const LRESULT at =
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MpSortFieldEntry(f, FieldName(p->db, f)).c_str()));
        SendMessageA(list, LB_SETITEMDATA, at, f);
        // If the present sort field is not indexed, nothing matches and the list opens with no
        // selection.
        if (f == p->d->sortField) SendMessageA(list, LB_SETCURSEL, at, 0);
    }
    return TRUE;
}

// Every way out of the page comes through here, so a selected field is stored on Back and Cancel
// too.
void SortOnClose(HWND dlg, MpPage* p, int result) {
    // Nothing selected keeps the sort field there was.
    const int f = SelectedField(GetDlgItem(dlg, IDC_MP_LIST));
    if (f >= 0) p->d->sortField = static_cast<uint16_t>(f);
    EndDialog(dlg, result);
}

INT_PTR CALLBACK MPSORTFIELDDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return SortOnInit(dlg, Adopt(dlg, lParam));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_MP_CONTINUE:
        case IDC_MP_BACK:
        // The Continue and Back buttons' ids are themselves the page results; IDCANCEL has to be
        // translated.
        case IDCANCEL: SortOnClose(dlg, PageOf(dlg), LOWORD(wParam) == IDCANCEL ? kMpPageCancel : LOWORD(wParam)); break;
        case IDC_MP_HELP: Help(PageOf(dlg)); break;
        default: break;
        }
        return TRUE;
    default: return FALSE;
    }
}

void MatchToggle(HWND dlg, MpPage* p) {
    // SelectedField may pass -1 here; when the toggle returns false the list is left as it is.
    if (!MpToggleMatch(p->d, SelectedField(GetDlgItem(dlg, IDC_MP_LIST)))) return;
    // The mark is part of the entry's text, so the list is built again to show it, and the box
    // then follows the field's new state.
    FillMarked(GetDlgItem(dlg, IDC_MP_LIST), p, true);
    ShowFieldBit(dlg, p, IDC_MP_EXACT, true);
}

void MatchOnCommand(HWND dlg, MpPage* p, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDC_MP_LIST:
        if (HIWORD(wParam) == LBN_DBLCLK) MatchToggle(dlg, p);
        if (HIWORD(wParam) == LBN_SELCHANGE) ShowFieldBit(dlg, p, IDC_MP_EXACT, true);
        break;
    case IDC_MP_EXACT: SetFieldBit(dlg, p, IDC_MP_EXACT, true); break;
    case IDC_MP_CONTINUE:
    case IDC_MP_BACK: EndDialog(dlg, LOWORD(wParam)); break;
    case IDCANCEL: EndDialog(dlg, kMpPageCancel); break;
    case IDC_MP_HELP: Help(p); break;
    default: break;
    }
}

INT_PTR CALLBACK MPMATCHFIELDSDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return FieldListOnInit(dlg, Adopt(dlg, lParam), IDC_MP_EXACT, true);
    case WM_VKEYTOITEM:
        if (LOWORD(wParam) == VK_SPACE) {
            MatchToggle(dlg, PageOf(dlg));
            // For WM_VKEYTOITEM the dialog procedure returns its answer directly: -2 says the key
            // is fully handled, so the list does nothing more with Space, while -1 asks for the
            // list's usual action.
            return -2;
        }
        return -1;
    case WM_COMMAND: MatchOnCommand(dlg, PageOf(dlg), wParam); return TRUE;
    default: return FALSE;
    }
}

void UpdateFieldsOnCommand(HWND dlg, MpPage* p, WPARAM wParam) {
    HWND list = GetDlgItem(dlg, IDC_MP_LIST);
    switch (LOWORD(wParam)) {
    case IDC_MP_LIST:
        if (HIWORD(wParam) == LBN_DBLCLK) {
            const int f = SelectedField(list);
            // XOR flips the copied mark and keeps the other bits, so a field unmarked and marked
            // again still has its not-blank setting.
            if (f >= 0) p->d->update[f] ^= kUpdateCopied;
            FillMarked(list, p, false);
        }
        ShowFieldBit(dlg, p, IDC_MP_NOTBLANK, false);
        break;
    case IDC_MP_MARKALL:
    case IDC_MP_UNMARKALL:
        // Covers the whole array, including the surname entry that the list does not show; bits
        // other than the copied mark are kept.
        for (uint16_t& u : p->d->update) u = LOWORD(wParam) == IDC_MP_MARKALL ? u | kUpdateCopied : u & ~kUpdateCopied;
        FillMarked(list, p, false);
        ShowFieldBit(dlg, p, IDC_MP_NOTBLANK, false);
        break;
    case IDC_MP_NOTBLANK: SetFieldBit(dlg, p, IDC_MP_NOTBLANK, false); break;
    case IDOK:
    // Both buttons just close the page, because each click has already changed the definition;
    // Cancel undoes nothing.
    case IDCANCEL: EndDialog(dlg, LOWORD(wParam)); break;
    default: break;
    }
}

INT_PTR CALLBACK MPDUPFIELDSDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return FieldListOnInit(dlg, Adopt(dlg, lParam), IDC_MP_NOTBLANK, false);
    case WM_COMMAND: UpdateFieldsOnCommand(dlg, PageOf(dlg), wParam); return TRUE;
    default: return FALSE;
    }
}

// Pairs each check box with its option bit, for showing the page and for reading it back. Replace
// and Add are a radio pair with one bit between them and are handled apart.
constexpr std::pair<int, uint16_t> kOptionBoxes[] = {{IDC_MP_CONTACTS, kCombineContacts},
                                                     {IDC_MP_KEYWORDS, kCombineKeywords},
                                                     {IDC_MP_NOTES, kCombineNotes},
                                                     {IDC_MP_USERTAGS, kCombineUserTags},
                                                     {IDC_MP_UPDATE, kCombineUpdate}};

void DetailsOnClose(HWND dlg, MpPage* p, int result) {
    // Clears only the bits this page controls, so other option bits pass through. A bit added to
    // the page must be added here too, or clearing its box would have no effect.
    uint16_t o = p->d->options & ~(kCombineContacts | kCombineKeywords | kCombineNotes | kCombineUserTags |
                                   kCombineUpdate | kCombineReplaceUnstamped);
    for (auto [box, bit] : kOptionBoxes)
        if (IsDlgButtonChecked(dlg, box)) o |= bit;
    // Add has no bit of its own: it is the state in which the replace bit stays clear.
    if (IsDlgButtonChecked(dlg, IDC_MP_REPLACE)) o |= kCombineReplaceUnstamped;
    p->d->options = o;
    EndDialog(dlg, result);
}

INT_PTR CALLBACK MPDUPDETAILSDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        MpPage* p = Adopt(dlg, lParam);
        for (auto [box, bit] : kOptionBoxes) CheckDlgButton(dlg, box, (p->d->options & bit) ? BST_CHECKED : BST_UNCHECKED);
        const bool replace = p->d->options & kCombineReplaceUnstamped;
        // Clears the buttons from the first id to the second, then checks one, so the two ids must
        // stay adjacent and in this order.
        CheckRadioButton(dlg, IDC_MP_REPLACE, IDC_MP_ADD, replace ? IDC_MP_REPLACE : IDC_MP_ADD);
        // The field list matters only when updating is on; the IDC_MP_UPDATE command keeps the
        // button in step after each click.
        EnableWindow(GetDlgItem(dlg, IDC_MP_SETFIELDS), (p->d->options & kCombineUpdate) != 0);
        return TRUE;
    }
    case WM_COMMAND: {
        MpPage* p = PageOf(dlg);
        switch (LOWORD(wParam)) {
        case IDC_MP_UPDATE: EnableWindow(GetDlgItem(dlg, IDC_MP_SETFIELDS), IsDlgButtonChecked(dlg, IDC_MP_UPDATE)); break;
        case IDC_MP_SETFIELDS: {
            // The page is copied because RunPage overwrites the help context, which this page
            // still needs afterwards. The copy holds the same definition pointer, so marks set in
            // the inner dialog still reach the caller.
            MpPage fields = *p;
            RunPage("MP_DUP_FIELDS", dlg, MPDUPFIELDSDLGPROC, fields, HELP_MP_DUP_FIELDS);
            break;
        }
        case IDC_MP_CONTINUE:
        case IDC_MP_BACK: DetailsOnClose(dlg, p, LOWORD(wParam)); break;
        // Cancel stores the boxes like the other exits; only the result differs.
        case IDCANCEL: DetailsOnClose(dlg, p, kMpPageCancel); break;
        case IDC_MP_HELP: Help(p); break;
        default: break;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// Maps each radio button to the action it stands for, used both to show the page and to read it
// back.
constexpr std::pair<int, uint16_t> kActionButtons[] = {{IDC_MP_ACTION_NONE, kDupNothing},
                                                       {IDC_MP_ACTION_TAG, kDupTag},
                                                       {IDC_MP_ACTION_UTAG, kDupUserTag},
                                                       {IDC_MP_ACTION_KEYWORD, kDupKeyword},
                                                       {IDC_MP_ACTION_DELETE, kDupDelete}};

// If no button is checked, the action stays as it was.
void RecordOnClose(HWND dlg, MpPage* p, int result) {
    for (auto [button, action] : kActionButtons)
        if (IsDlgButtonChecked(dlg, button)) p->d->action = action;
    char keyword[17] = "";
    GetDlgItemTextA(dlg, IDC_MP_KEYWORD, keyword, sizeof keyword);
    // Zeroes the whole field first, so a shorter keyword leaves no tail of the old one: DUP after
    // DOUBLE must not end as DUPBLE.
    std::memset(p->d->keyword, 0, sizeof p->d->keyword);
    std::memcpy(p->d->keyword, keyword, std::strlen(keyword));
    EndDialog(dlg, result);
}

INT_PTR CALLBACK MPDUPRECORDDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        MpPage* p = Adopt(dlg, lParam);
        for (auto [button, action] : kActionButtons)
            CheckDlgButton(dlg, button, p->d->action == action ? BST_CHECKED : BST_UNCHECKED);
        // A merge never deletes the record it combined into.
        EnableWindow(GetDlgItem(dlg, IDC_MP_ACTION_DELETE), p->d->mode == kMergePurgePurge);
        // Matches the 17-byte buffer in RecordOnClose, which holds 16 characters and a terminator.
        SendDlgItemMessageA(dlg, IDC_MP_KEYWORD, EM_LIMITTEXT, 16, 0);
        // The stored keyword may use all 16 places without a terminator, so its length is bounded
        // before it is shown.
        std::string keyword(p->d->keyword, strnlen(p->d->keyword, 16));
        SetDlgItemTextA(dlg, IDC_MP_KEYWORD, keyword.c_str());
        EnableWindow(GetDlgItem(dlg, IDC_MP_KEYWORD), p->d->action == kDupKeyword);
        return TRUE;
    }
    case WM_COMMAND: {
        MpPage* p = PageOf(dlg);
        const int id = LOWORD(wParam);
        // The action buttons lie within ids 1300 to 1308 and the keyword box is 1310, so typing a
        // keyword does not trigger this.
        if (id >= IDC_MP_ACTION_NONE && id <= IDC_MP_ACTION_DELETE)
            EnableWindow(GetDlgItem(dlg, IDC_MP_KEYWORD), IsDlgButtonChecked(dlg, IDC_MP_ACTION_KEYWORD));
        switch (id) {
        case IDC_MP_CONTINUE:
        case IDC_MP_BACK: RecordOnClose(dlg, p, id); break;
        case IDCANCEL: RecordOnClose(dlg, p, kMpPageCancel); break;
        case IDC_MP_HELP: Help(p); break;
        default: break;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// Steps 0 to 5 are start, sort, match, combining, action and end; the drive's bounds in the two
// entry points rely on this numbering.
int RunStep(HWND owner, MpPage& p, int step) {
    switch (step) {
    case 0: {
        p.focus = IDC_MP_LOAD;
        const INT_PTR r = RunPage("MP_START_NEW", owner, MPMAINDLGPROC, p, HELP_MP_START_NEW);
        // Only a loaded definition leads on to the second start page; other results go straight
        // back to the drive.
        if (r != kMpPageLoaded) return static_cast<int>(r);
        p.focus = IDOK;
        return static_cast<int>(RunPage("MP_START_OLD", owner, MPMAINDLGPROC, p, HELP_MP_START_OLD));
    }
    case 1: return static_cast<int>(RunPage("MP_SORTFIELD", owner, MPSORTFIELDDLGPROC, p, HELP_MP_SORTFIELD));
    case 2: return static_cast<int>(RunPage("MP_MATCHFIELDS", owner, MPMATCHFIELDSDLGPROC, p, HELP_MP_MATCHFIELDS));
    case 3: return static_cast<int>(RunPage("MP_DUP_DETAILS", owner, MPDUPDETAILSDLGPROC, p, HELP_MP_DUP_DETAILS));
    case 4: return static_cast<int>(RunPage("MP_DUP_RECORD", owner, MPDUPRECORDDLGPROC, p, HELP_MP_DUP_RECORD));
    case 5:
        // Set again here, as step 0 may have left the focus on the Load button, for instance after
        // New.
        p.focus = IDOK;
        return static_cast<int>(RunPage("MP_END", owner, MPMAINDLGPROC, p, HELP_MP_END));
    default: return kMpPageCancel;
    }
}

}  // namespace

bool MergePurgeRun(HWND owner, HDB db, MergePurgeDefinition* d, const char* title, std::string* fileName) {
    MpPage p;
    p.d = d;
    p.db = db;
    p.title = title ? title : "";
    p.fileName = fileName;
    // The user may come round again after the refusal.
    for (;;) {
        // The upper bound is exclusive: 0 and 6 run steps 0 to 5. The lambda uses p by reference,
        // so the page data lasts from step to step.
        if (!MergePurgeWizardDrive(0, 6, [&](int step) { return RunStep(owner, p, step); })) return false;
        // Tested after the pages because a loaded definition, or a sort page left with nothing
        // selected, can name a field this database does not index. On refusal the wizard restarts
        // at step 0 with the definition as it now stands.
        if (MergePurgeSortFieldIndexed(db, *d)) return true;
        CVNREFUSEDKEY();
        _MESSAGEBOXHELP(owner, Program().helpStack, HELP_MP_NOT_SORTED, CVNMB_STYLE(0x101, 0), TextLoad(IDS_MP_TITLE),
                        "%s", TextLoad(IDS_MP_NOT_SORTED));
    }
}

bool MergePurgeEditDefinition(HWND owner, HDB db, MergePurgeDefinition* d, const char* title, std::string* fileName) {
    MpPage p;
    p.d = d;
    p.db = db;
    p.title = title ? title : "";
    p.fileName = fileName;
    // Bounds 1 and 5 run steps 1 to 4, without the start and end pages. Unlike MergePurgeRun, this
    // makes no index test at the end, so true means only that the pages were completed.
    return MergePurgeWizardDrive(1, 5, [&](int step) { return RunStep(owner, p, step); }) != 0;
}

}  // namespace contact
