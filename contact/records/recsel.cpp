// The record selection dialog RECSEL on a card's criteria: the mode (all,
// restricted, current), the sort order, tagged and user-tagged records,
// the contacts, the restriction buttons, and loading and saving selection
// files. Changes go into the criteria at once; Cancel puts back what they
// held on opening.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/records/logic/pickers.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using L = SelCriteriaLayout;

// These bits are the flags argument of RecSelRunDialog and can be combined: 0x30 offers and
// chooses Current while the All button is disabled.
constexpr int kNoSortOrder = 1, kNoTagged = 2, kNoUserTagged = 4, kNoContacts = 8, kOfferCurrent = 0x10,
              kNoAll = 0x20;

// The controls edit criteria in place, in the caller's buffer, so opened must hold a full copy for
// Cancel to restore.
struct RecSelState {
    const char* title = "";
    HWND card = nullptr;
    uint8_t* criteria = nullptr;
    int flags = 0;
    std::vector<uint8_t> opened;  // the criteria as they were on opening
};

RecSelState* StateOf(HWND dialog) { return reinterpret_cast<RecSelState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

uint16_t Word(const RecSelState& s, size_t offset) { return codec::get_u16(s.criteria, offset); }
void SetWord(RecSelState& s, size_t offset, uint16_t v) { codec::put_u16(s.criteria, offset, v); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Each entry carries its sort value as item data: a field index, or -1 for first name and -2 for
// last name. SelectSortEntry and ReadSort rely on that data and not on the entry's position.
// Without a header the combo stays empty.
void FillSortCombo(HWND dialog, const RecSelState& s) {
    HWND combo = GetDlgItem(dialog, IDC_RS_SORT);
    HDB db = CardGetDatabase(s.card);
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return;
    const int16_t sort = SelSortField(s.criteria);
    auto add = [&](const char* text, int value) {
        LRESULT i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (i < 0) return;
        // The data goes to the index CB_ADDSTRING returned, which holds even if the combo sorts
        // its entries.
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(value));
        if (value == sort) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    };
    for (int f = 0; f < FieldsOfLevel(h->config.level); ++f) {
        // The surname field never gets an entry of its own; last names are offered as -2 next to
        // the contact name field.
        if (f == kSurnameField) continue;
        // Unless kContactNoName is set, the contact name field is replaced by the first and last
        // name entries, whether or not it is marked as indexed. With the option set it is treated
        // like other fields and needs the index.
        if (f == kContactNameField && !(h->config.options[kContactSearchOption] & kContactNoName)) {
            add(TextLoad(IDS_RS_FIRSTNAME), -1);
            add(TextLoad(IDS_RS_LASTNAME), -2);
            continue;
        }
        if (!(h->config.fields[f].options & cvndb::kFieldIndexed)) continue;
        // The extra zeroed byte ends a name that fills its whole array.
        char name[sizeof h->config.fields[f].name + 1] = {};
        std::memcpy(name, h->config.fields[f].name, sizeof h->config.fields[f].name);
        add(name[0] ? name : "?", f);
    }
    UNLOCK_DBHEADER(db);
}

// Finds the entry whose item data equals the criteria's sort field. If none matches, the first
// entry is shown, but the criteria stay unchanged until ReadSort runs.
void SelectSortEntry(HWND dialog, const RecSelState& s) {
    HWND combo = GetDlgItem(dialog, IDC_RS_SORT);
    const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    LRESULT pick = 0;
    for (LRESULT i = 0; i < n; ++i)
        if (static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == SelSortField(s.criteria))
            pick = i;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
}

void ShowMode(HWND dialog, const RecSelState& s) {
    // Current takes precedence over Restricted: with both words set, the Current button is
    // checked. With neither set, the mode is All.
    const bool r = Word(s, L::Restricted::offset) != 0, c = Word(s, L::Current::offset) != 0;
    // The three mode buttons only: their ids enclose the other boxes'.
    const int mode = c ? IDC_RS_CURRENT : r ? IDC_RS_RESTRICTED : IDC_RS_ALL;
    for (int id : {IDC_RS_ALL, IDC_RS_RESTRICTED, IDC_RS_CURRENT})
        CheckDlgButton(dialog, id, id == mode ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, IDC_RS_ALL), !(s.flags & kNoAll));
    EnableWindow(GetDlgItem(dialog, IDC_RS_CURRENT), (s.flags & kOfferCurrent) != 0);
    // The tagged choices, the restriction buttons, Save and Reset work only in restricted mode, so
    // r enables them. Load is not among them and can be used to enter that mode.
    EnableWindow(GetDlgItem(dialog, IDC_RS_TAGGED), r && !(s.flags & kNoTagged));
    EnableWindow(GetDlgItem(dialog, IDC_RS_UTAGGED), r && !(s.flags & kNoUserTagged));
    for (int id : {IDC_RS_FIELDS, IDC_RS_KEYWORDS, IDC_RS_NOTES, IDC_RS_CONTENTS, IDC_RS_HISTORY, IDC_RS_SAVE,
                   IDC_RS_RESET})
        EnableWindow(GetDlgItem(dialog, id), r);
    const bool contacts = !c && !(s.flags & kNoContacts);
    EnableWindow(GetDlgItem(dialog, IDC_RS_ALLCONTACTS), contacts);
    EnableWindow(GetDlgItem(dialog, IDC_RS_PRIMARY), contacts);
}

// The database's default, else the criteria's contacts mode.
void ShowContacts(HWND dialog, const RecSelState& s) {
    // Mode 1 is all contacts, 0 the primary one; another value leaves both buttons unchecked,
    // which ReadContacts turns into 2. If both option bits are set in the database, all contacts
    // wins.
    int mode = SelContactsMode(s.criteria);
    HDB db = CardGetDatabase(s.card);
    if (const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr) {
        const uint8_t option = h->config.options[kSelectedContactsOption];
        if (option & kContactsAll) mode = 1;
        else if (option & kContactsPrimary) mode = 0;
        UNLOCK_DBHEADER(db);
    }
    CheckDlgButton(dialog, IDC_RS_ALLCONTACTS, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_RS_PRIMARY, mode == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Restriction buttons show pressed while their restriction is set.
void ShowRestrictions(HWND dialog, const RecSelState& s) {
    // The sort entry is selected again here because loading or resetting can change the sort field
    // too.
    SelectSortEntry(dialog, s);
    const uint8_t* c = s.criteria;
    const std::pair<int, bool> pressed[] = {{IDC_RS_FIELDS, SelHasFieldRange(c)}, {IDC_RS_KEYWORDS, SelHasKeywords(c)},
                                            {IDC_RS_NOTES, SelHasNoteSearch(c)}, {IDC_RS_CONTENTS, SelHasContents(c)},
                                            {IDC_RS_HISTORY, SelHasHistory(c)}};
    // BM_SETSTATE changes only the pressed look and sends no click. A button loses that look once
    // a click on it ends, so callers run this again after each restriction dialog, even a
    // cancelled one.
    for (const auto& [id, on] : pressed) SendDlgItemMessageA(dialog, id, BM_SETSTATE, on ? TRUE : FALSE, 0);
    CheckDlgButton(dialog, IDC_RS_TAGGED, Word(s, L::Tagged::offset) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_RS_UTAGGED, Word(s, L::UserTagged::offset) ? BST_CHECKED : BST_UNCHECKED);
}

void ShowSort(HWND dialog, const RecSelState& s) {
    // With kNoSortOrder the box shows as checked and is disabled, but the stored word is not
    // touched; ReadSort leaves it alone as well.
    const bool dontSort = (s.flags & kNoSortOrder) || Word(s, L::DontSort::offset) != 0;
    CheckDlgButton(dialog, IDC_RS_DONTSORT, dontSort ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, IDC_RS_DONTSORT), !(s.flags & kNoSortOrder));
    EnableWindow(GetDlgItem(dialog, IDC_RS_SORT), !dontSort);
}

// Both words are written each time, so at most one of them is set; All is stored as 0 in both.
void ReadMode(HWND dialog, RecSelState& s) {
    SetWord(s, L::Current::offset, Checked(dialog, IDC_RS_CURRENT));
    SetWord(s, L::Restricted::offset, Checked(dialog, IDC_RS_RESTRICTED));
}

void ReadContacts(HWND dialog, RecSelState& s) {
    const uint16_t mode = Checked(dialog, IDC_RS_ALLCONTACTS) ? 1 : Checked(dialog, IDC_RS_PRIMARY) ? 0 : 2;
    SetWord(s, L::ContactsMode::offset, mode);
}

void ReadSort(HWND dialog, RecSelState& s) {
    // When sorting is not on offer, the caller's sort settings must survive the dialog unchanged.
    if (s.flags & kNoSortOrder) return;
    const bool dontSort = Checked(dialog, IDC_RS_DONTSORT);
    SetWord(s, L::DontSort::offset, dontSort);
    EnableWindow(GetDlgItem(dialog, IDC_RS_SORT), !dontSort);
    HWND combo = GetDlgItem(dialog, IDC_RS_SORT);
    LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL is negative when nothing is selected, for example in an empty combo; the sort
    // field then keeps its value. The field is stored even while sorting is switched off.
    if (i >= 0)
        codec::put_i16(s.criteria, L::SortField::offset,
                       static_cast<int16_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
}

// Gives an empty string when no folder has been kept yet.
std::string SelFolder() {
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sSELPath", "", folder, sizeof folder);
    return folder;
}

void KeepFolder(const char* file) {
    char folder[MAX_PATH] = "";
    // The kept folder is replaced only when FILENAMEPATH reports success.
    if (FILENAMEPATH(file, folder)) WRITECVNPROFILESTRING(kContactSection, "sSELPath", folder);
}

void OnLoad(HWND dialog, RecSelState& s) {
    char file[MAX_PATH] = "";
    const FileTypeHandlers* type = SelTypeTableAcquire();
    // The temporary string from SelFolder lives until the end of this whole statement, so its
    // c_str stays valid during the call.
    BOOL chosen = SELFILE(dialog, Program().helpStack, 8033, TextLoad(IDS_RS_LOADTITLE), SelFolder().c_str(), file, type);
    // The type table is needed only for the file dialog and is released before the early return,
    // so each acquire keeps its release.
    SelTypeTableRelease();
    if (!chosen) return;
    KeepFolder(file);
    if (!SelLoadCriteria(s.criteria, file)) {
        // After a failed load the criteria are reset, so that the dialog goes on with defined
        // contents.
        SelResetCriteria(s.criteria);
        SelReportFileError(IDS_RS_CANTLOAD, file);
    }
    // Loading always ends in restricted mode, whatever mode the file held. The words must be set
    // before the Show functions, which draw the buttons and enable them from the criteria.
    SetWord(s, L::Restricted::offset, 1);
    SetWord(s, L::Current::offset, 0);
    ShowSort(dialog, s);
    ShowRestrictions(dialog, s);
    ShowMode(dialog, s);
    MacroRecordEvent(1236, "*s", file);
}

void OnSave(HWND dialog, RecSelState& s) {
    // The description holds at most 40 characters and its NUL.
    char file[MAX_PATH] = "", description[41] = "";
    const FileTypeHandlers* type = SelTypeTableAcquire();
    BOOL chosen = NEWFILE(dialog, Program().helpStack, 8043, TextLoad(IDS_RS_SAVETITLE), SelFolder().c_str(), file,
                          description, 1, type);
    SelTypeTableRelease();
    if (!chosen) return;
    KeepFolder(file);
    // The last argument is selOnly; with false, a name whose extension is not SEL is accepted as
    // well.
    if (!SelSaveCriteria(s.criteria, file, description, false)) {
        SelReportFileError(IDS_RS_CANTSAVE, file);
        // Returning here keeps a failed save out of the macro recorder.
        return;
    }
    MacroRecordEvent(1237, "*ss", file, description);
}

BOOL OnInitDialog(HWND dialog, RecSelState* s) {
    // RecSelProc finds its state through this pointer and ignores commands while it is null, so it
    // is stored before the controls are set up.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    SetWindowTextA(dialog, s->title);
    if (!(s->flags & kNoSortOrder)) FillSortCombo(dialog, *s);
    ShowSort(dialog, *s);
    // A caller that offers Current gets it preselected, and Restricted is cleared to match.
    // Otherwise a Current word left from an earlier run is cleared, while Restricted keeps its
    // value.
    if (s->flags & kOfferCurrent) {
        SetWord(*s, L::Current::offset, 1);
        SetWord(*s, L::Restricted::offset, 0);
    } else {
        SetWord(*s, L::Current::offset, 0);
    }
    ShowMode(dialog, *s);
    ShowContacts(dialog, *s);
    ShowRestrictions(dialog, *s);
    // Reading the controls back makes the criteria agree with what is shown. This is how the
    // database's contacts default gets in: if its option says all contacts, ShowContacts checks
    // that button and ReadContacts stores 1, even if the user touches nothing.
    ReadMode(dialog, *s);
    ReadContacts(dialog, *s);
    SetFocus(GetDlgItem(dialog, (s->flags & kOfferCurrent) ? IDC_RS_CURRENT : IDC_RS_ALL));
    CENTRECHILDWINDOW(dialog);
    return FALSE;  // the focus is set
}

void OnCommand(HWND dialog, RecSelState& s, int id, int code) {
    switch (id) {
    case IDOK: EndDialog(dialog, 1); break;
    case IDCANCEL:
        // The whole block is copied back, which also undoes a load, a reset and whatever the
        // restriction dialogs wrote after their own OK.
        std::memcpy(s.criteria, s.opened.data(), s.opened.size());
        EndDialog(dialog, 0);
        break;
    case IDC_RS_ALL:
    case IDC_RS_RESTRICTED:
    case IDC_RS_CURRENT:
        // The click has to be read first: ShowMode checks the buttons from the criteria and would
        // otherwise put the old mode back.
        ReadMode(dialog, s);
        ShowMode(dialog, s);
        break;
    case IDC_RS_ALLCONTACTS:
    case IDC_RS_PRIMARY: ReadContacts(dialog, s); break;
    case IDC_RS_TAGGED:
    case IDC_RS_UTAGGED:
        // A click on either box stores both, since the two are independent and can be set
        // together.
        SetWord(s, L::Tagged::offset, Checked(dialog, IDC_RS_TAGGED));
        SetWord(s, L::UserTagged::offset, Checked(dialog, IDC_RS_UTAGGED));
        break;
    case IDC_RS_SORT:
        // The combo also reports events such as opening its list; only a changed selection is
        // stored.
        if (code == CBN_SELCHANGE) ReadSort(dialog, s);
        break;
    case IDC_RS_DONTSORT: ReadSort(dialog, s); break;
    case IDC_RS_FIELDS:
        // The result is not needed: the dialog writes into the same criteria, and ShowRestrictions
        // reads from them whether the button must stay pressed.
        RecSelFieldRestrictions(dialog, s.card, s.criteria);
        ShowRestrictions(dialog, s);
        break;
    case IDC_RS_CONTENTS:
    case IDC_RS_NOTES:
    case IDC_RS_HISTORY:
        if (id == IDC_RS_CONTENTS) RecSelContentsRestrictions(dialog, s.card, s.criteria);
        else if (id == IDC_RS_NOTES) RecSelNoteRestrictions(dialog, s.card, s.criteria);
        else RecSelHistoryRestrictions(dialog, s.card, s.criteria);
        ShowRestrictions(dialog, s);
        break;
    case IDC_RS_KEYWORDS:
        RecSelKeywordRestrictions(dialog, s.card, s.criteria);
        ShowRestrictions(dialog, s);
        break;
    case IDC_RS_RESET:
        SelResetCriteria(s.criteria);
        ShowRestrictions(dialog, s);
        break;
    case IDC_RS_LOAD: OnLoad(dialog, s); break;
    case IDC_RS_SAVE: OnSave(dialog, s); break;
    case IDC_RS_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        break;
    default: break;
    }
}

INT_PTR CALLBACK RecSelProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<RecSelState*>(lParam));
    case WM_COMMAND:
        // Before WM_INITDIALOG has stored the state, commands are swallowed without effect.
        if (RecSelState* s = StateOf(dialog)) OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int RecSelRunDialog(HWND parent, HWND card, const char* title, uint8_t* criteria, int flags) {
    // Null criteria give the same answer as Cancel.
    if (!criteria) return 0;
    RecSelState s;
    s.title = title && *title ? title : TextLoad(IDS_RS_SELECT);
    s.card = card;
    s.criteria = criteria;
    s.flags = flags;
    // The copy must be taken before the dialog starts, because OnInitDialog already changes the
    // criteria. The caller's buffer must hold at least kMemorySize bytes.
    s.opened.assign(criteria, criteria + L::kMemorySize);
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, 8001);
    INT_PTR r = DialogBoxParamA(Program().instance, "RECSEL", parent, RecSelProc, reinterpret_cast<LPARAM>(&s));
    // The help context is popped right after the dialog ends, before the failure check, so each
    // push is matched on both paths.
    if (help) POPHELPCONTEXT(help);
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), "RECSEL");
        return 0;
    }
    // Only the end code 1 from OK counts as success; the 0 that DialogBoxParamA returns for an
    // invalid parent window reads as Cancel.
    return r == 1;
}

}  // namespace contact
