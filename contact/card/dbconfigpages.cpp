// The eight pages of the database configuration dialog. Each fills its
// controls from the block on WM_INITDIALOG, stores them on kTabPageStore
// and handles its own commands; every control id is unique in the dialog.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/dbconfigpages.h"
#include "contact/card/dbconfigres.h"
#include "contact/card/dbcreate.h"
#include "contact/card/dbcreateres.h"
#include "contact/card/fieldedit.h"
#include "contact/card/program.h"
#include "contact/card/logic/fieldmap.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

// Moves the configuration between the block and the controls of the dialog's pages, and supplies
// the control helpers that the field dialogs use too. The dialog reaches a page through
// kConfigPageInfo: WM_INITDIALOG loads from the block, kTabPageStore writes back, and WM_COMMAND
// serves the page's own controls. The pages share one DbConfigCopy, so a page set up after another
// has stored sees the new level or notepad names. The Field options page has no store step,
// because the dialogs it opens write to the block themselves.
constexpr int kDescriptionChars = 40;

// Null while the dialog has no state; the pages then return 0 without touching a control.
DbConfigBlock* Block(HWND dialog) {
    DbConfigDialog* s = DbConfigDialogOf(dialog);
    return s ? s->block : nullptr;
}

int Command(WPARAM wParam) { return LOWORD(wParam); }


// Clears the whole array first, so nothing of an older, longer text stays behind the new one, and
// copies at most N - 1 bytes to leave a closing zero. With N = 5, "Monday" is kept as "Mond".
template <size_t N>
void PutText(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// --- General ---------------------------------------------------------------------------

void GeneralReadOnlyEnable(HWND dialog, const DbConfigCopy& c) {
    // The tick counts before it is stored: a database at level 0 gets the read-only box as soon as
    // the conversion is ticked, while config.level is still 0.
    ConfigEnable(dialog, IDC_CFG_READONLY, ConfigChecked(dialog, IDC_CFG_CONVERT) || c.config.level != 0);
}

void AskPassword(HWND dialog, PasswordSlot* slot, UINT explanation) {
    const int answer = _MESSAGEBOXHELP(dialog, Program().helpStack, 8139, CVNMB_OKCANCEL | CVNMB_NOTICE,
                                       TextLoad(IDS_DBC_PW_CAPTION), "%s", TextLoad(explanation));
    // Nothing is stored before OK of the dialog: "Password changed." waits
    // for the header to be written.
    if (answer == IDOK) DbSetPassword(dialog, slot, false);
}

INT_PTR GeneralPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    DbConfigCopy& c = b->copy;
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_CFG_FILENAME, c.path);
        SendDlgItemMessageA(dialog, IDC_CFG_DESCRIPTION, EM_LIMITTEXT, kDescriptionChars, 0);
        SetDlgItemTextA(dialog, IDC_CFG_DESCRIPTION, c.description);
        // A database opened at level 2 shows the box ticked and disabled, so the level can't be
        // lowered here.
        ConfigCheck(dialog, IDC_CFG_CONVERT, c.config.level == 2);
        ConfigEnable(dialog, IDC_CFG_CONVERT, c.openingLevel != 2);
        ConfigCheck(dialog, IDC_CFG_READONLY, c.config.read_only != 0);
        ConfigEnable(dialog, IDC_CFG_READONLY, c.config.level != 0);
        break;
    case kTabPageStore:
        PutText(c.description, ConfigItemText(dialog, IDC_CFG_DESCRIPTION, kDescriptionChars));
        // Worked out from the opening level and not from config.level, so storing the page several
        // times doesn't build on an earlier result.
        c.config.level = static_cast<uint8_t>(ConfigLevelFrom(ConfigChecked(dialog, IDC_CFG_CONVERT), c.openingLevel));
        c.config.read_only = ConfigChecked(dialog, IDC_CFG_READONLY) ? 1 : 0;
        break;
    case WM_COMMAND:
        switch (Command(wParam)) {
        case IDC_CFG_CONVERT: GeneralReadOnlyEnable(dialog, c); break;
        case IDC_CFG_PASSWORD: AskPassword(dialog, &c.normal, IDS_CFG_NORMAL_PW); break;
        case IDC_CFG_RESTRICTED: AskPassword(dialog, &c.restricted, IDS_CFG_RESTRICTED_PW); break;
        default: break;
        }
        break;
    default: break;
    }
    return 0;
}

// --- Field options -----------------------------------------------------------------------

HWND FieldList(HWND dialog) { return GetDlgItem(dialog, IDC_CFG_FIELDLIST); }

// The field number is kept as item data, because a row's position need not equal its field.
// Without a selection the result is -1.
int SelectedField(HWND dialog) {
    return static_cast<int>(ConfigSelectedData(FieldList(dialog), false, -1));
}

void FieldButtons(HWND dialog, const DbConfigCopy& c) {
    const int field = SelectedField(dialog);
    const bool any = field >= 0 && field < cvndb::kFields;
    // The flags are looked up only for a valid field, since -1 would index in front of kFieldMap.
    // With no field selected all three buttons are disabled.
    const uint8_t flags = any ? kFieldMap[field].flags : 0;
    ConfigEnable(dialog, IDC_CFG_ATTRIBUTES, any);
    ConfigEnable(dialog, IDC_CFG_SEARCHWINDOW, any && SearchColumnsEditable({c.config.level, flags}));
    ConfigEnable(dialog, IDC_CFG_FIELDMENU, any && !(flags & kMapDate));
}

// A list box can't change the text of a row, so after OK the row is deleted and inserted again at
// the same index. LB_INSERTSTRING doesn't sort, which keeps the row in its place.
void FieldEditAttributes(HWND dialog, DbConfigBlock& b) {
    HWND list = FieldList(dialog);
    const int row = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    const int field = SelectedField(dialog);
    if (row < 0 || field < 0 || !DbEditFieldAttributes(dialog, &b, field)) return;
    SendMessageA(list, LB_DELETESTRING, row, 0);
    const std::string line = ConfigFieldLine(b.copy.config, field);
    SendMessageA(list, LB_INSERTSTRING, row, reinterpret_cast<LPARAM>(line.c_str()));
    // A new row starts with item data 0, and without this line SelectedField would take it for
    // field 0.
    SendMessageA(list, LB_SETITEMDATA, row, field);
    // LB_SETCURSEL sends no LBN_SELCHANGE. The buttons needn't be updated, as they depend on the
    // level and the kFieldMap flags, which the attribute dialog doesn't change.
    SendMessageA(list, LB_SETCURSEL, row, 0);
}

INT_PTR FieldsPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    if (msg == WM_INITDIALOG) {
        HWND list = FieldList(dialog);
        const int stop = 24;
        // Tab stops count in dialog units, four to an average character, so 24 puts the second
        // column about six characters in.
        SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
        for (int f : ConfigListedFields(b->copy.config.level))
            ConfigAddItem(list, false, ConfigFieldLine(b->copy.config, f).c_str(), f);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        // Selecting the first row by message sends no notification, so the buttons have to be set
        // by hand.
        FieldButtons(dialog, b->copy);
    } else if (msg == WM_COMMAND) {
        // Is -1 without a selection, which is why the branches below test it before use.
        const int field = SelectedField(dialog);
        switch (Command(wParam)) {
        case IDC_CFG_FIELDLIST:
            if (HIWORD(wParam) == LBN_SELCHANGE) FieldButtons(dialog, b->copy);
            if (HIWORD(wParam) == LBN_DBLCLK) FieldEditAttributes(dialog, *b);
            break;
        case IDC_CFG_ATTRIBUTES: FieldEditAttributes(dialog, *b); break;
        case IDC_CFG_SEARCHWINDOW:
            if (field >= 0) DbEditSearchColumns(dialog, b, field);
            break;
        case IDC_CFG_FIELDMENU:
            if (field >= 0 && !FieldIsDate(field))
                FieldMenuRun(dialog, b->card, TextLoad(IDS_CFG_EDIT_MENU), field, nullptr, true);
            break;
        default: break;
        }
    }
    return 0;
}

// --- Special and address fields -------------------------------------------------------------

// The special field slot of each control.
struct FieldSlot {
    int id;
    int slot;
};
// Each row ties a combo's control id to an index in config.special. Loading and storing both use
// it, so a wrong row would show and save the wrong slot.
constexpr FieldSlot kSpecialSlots[] = {
    {241, cvndb::kCompany}, {242, cvndb::kContactName}, {243, cvndb::kTitle}, {244, cvndb::kPhone},
    {245, cvndb::kFax},     {246, cvndb::kEmail},       {247, cvndb::kTelex},
};
// Odd ids are street slots and even ids the matching mail slots: 1181 and 1182 are the first
// lines, 1191 and 1192 the countries.
constexpr FieldSlot kAddressSlots[] = {
    {1181, cvndb::kStreet1},      {1182, cvndb::kMail1},      {1183, cvndb::kStreet2},
    {1184, cvndb::kMail2},        {1185, cvndb::kStreetCity}, {1186, cvndb::kMailCity},
    {1187, cvndb::kStreetState},  {1188, cvndb::kMailState},  {1189, cvndb::kStreetPostal},
    {1190, cvndb::kMailPostal},   {1191, cvndb::kStreetCountry}, {1192, cvndb::kMailCountry},
};

// One walk over the table either loads or stores, and other messages pass without effect. With
// field 12 chosen in control 243, the store sets special[kTitle] to 12. No field is -1 in both
// directions.
template <size_t N>
INT_PTR SlotsPage(HWND dialog, UINT msg, const FieldSlot (&slots)[N]) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    cvndb::DbConfig& config = b->copy.config;
    for (const FieldSlot& s : slots) {
        HWND combo = GetDlgItem(dialog, s.id);
        if (msg == WM_INITDIALOG) {
            // Offers the fields of all levels, unlike the search-column combos, which stop at
            // FieldsOfLevel.
            ConfigFillFieldCombo(combo, config, cvndb::kFields);
            ConfigSelectData(combo, true, config.special[s.slot]);
        } else if (msg == kTabPageStore) {
            config.special[s.slot] = static_cast<int16_t>(ConfigSelectedData(combo, true, -1));
        }
    }
    return 0;
}

INT_PTR SpecialPage(HWND dialog, UINT msg, WPARAM, LPARAM) { return SlotsPage(dialog, msg, kSpecialSlots); }
INT_PTR AddressPage(HWND dialog, UINT msg, WPARAM, LPARAM) { return SlotsPage(dialog, msg, kAddressSlots); }

// --- Notepads ------------------------------------------------------------------------------

constexpr int kNotepadNameChars = 20, kNotepadTabChars = 5;

void NotepadLoad(HWND dialog, const cvndb::NotepadDef& n) {
    SetDlgItemTextA(dialog, IDC_CFG_NP_NAME, n.name);
    SetDlgItemTextA(dialog, IDC_CFG_NP_TAB, n.tab);
    const NotepadChecks c = NotepadChecksFrom(n.flags);
    ConfigCheck(dialog, IDC_CFG_NP_DATE, c.date);
    ConfigCheck(dialog, IDC_CFG_NP_TIME, c.time);
    ConfigCheck(dialog, IDC_CFG_NP_CONTACT, c.contactName);
    ConfigCheck(dialog, IDC_CFG_NP_USER, c.userName);
    ConfigCheck(dialog, IDC_CFG_NP_STAMP, c.stampOnOpen);
    ConfigCheck(dialog, IDC_CFG_NP_END, c.moveToEnd);
    ConfigCheck(dialog, IDC_CFG_NP_ONTAB, c.onCardTab);
    ConfigCheck(dialog, IDC_CFG_NP_TABNAME, c.showTabName);
}

// The flags are built from these boxes alone and replace the old value, so a new flag needs its
// line both here and in NotepadLoad.
void NotepadStore(HWND dialog, cvndb::NotepadDef& n) {
    PutText(n.name, ConfigItemText(dialog, IDC_CFG_NP_NAME, kNotepadNameChars));
    PutText(n.tab, ConfigItemText(dialog, IDC_CFG_NP_TAB, kNotepadTabChars));
    NotepadChecks c;
    c.date = ConfigChecked(dialog, IDC_CFG_NP_DATE);
    c.time = ConfigChecked(dialog, IDC_CFG_NP_TIME);
    c.contactName = ConfigChecked(dialog, IDC_CFG_NP_CONTACT);
    c.userName = ConfigChecked(dialog, IDC_CFG_NP_USER);
    c.stampOnOpen = ConfigChecked(dialog, IDC_CFG_NP_STAMP);
    c.moveToEnd = ConfigChecked(dialog, IDC_CFG_NP_END);
    c.onCardTab = ConfigChecked(dialog, IDC_CFG_NP_ONTAB);
    c.showTabName = ConfigChecked(dialog, IDC_CFG_NP_TABNAME);
    n.flags = NotepadFlagsFrom(c);
}

// One set of controls serves all the notepads in turn, and shownNotepad tells whose values they
// hold at the moment.
INT_PTR NotepadsPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    DbConfigDialog* s = DbConfigDialogOf(dialog);
    if (!s || !s->block) return 0;
    cvndb::DbConfig& config = s->block->copy.config;
    switch (msg) {
    case WM_INITDIALOG:
        s->shownNotepad = 0;
        SendDlgItemMessageA(dialog, IDC_CFG_NP_NAME, EM_LIMITTEXT, kNotepadNameChars, 0);
        SendDlgItemMessageA(dialog, IDC_CFG_NP_TAB, EM_LIMITTEXT, kNotepadTabChars, 0);
        CheckRadioButton(dialog, IDC_CFG_NOTEPAD_FIRST, IDC_CFG_NOTEPAD_FIRST + cvndb::kNotepads - 1,
                         IDC_CFG_NOTEPAD_FIRST);
        NotepadLoad(dialog, config.notepads[0]);
        break;
    // Only the notepad on show needs storing; the others were stored when the user switched away
    // from them.
    case kTabPageStore: NotepadStore(dialog, config.notepads[s->shownNotepad]); break;
    case WM_COMMAND: {
        // The radio ids run on from IDC_CFG_NOTEPAD_FIRST, so first + 3 gives index 3, the fourth
        // notepad. Commands with ids outside the range are ignored.
        const int chosen = Command(wParam) - IDC_CFG_NOTEPAD_FIRST;
        if (chosen < 0 || chosen >= cvndb::kNotepads || chosen == s->shownNotepad) break;
        // Must come before shownNotepad changes: the controls still hold the old notepad's values,
        // which would otherwise end up in the new one's entry.
        NotepadStore(dialog, config.notepads[s->shownNotepad]);
        s->shownNotepad = chosen;
        CheckRadioButton(dialog, IDC_CFG_NOTEPAD_FIRST, IDC_CFG_NOTEPAD_FIRST + cvndb::kNotepads - 1,
                         IDC_CFG_NOTEPAD_FIRST + chosen);
        NotepadLoad(dialog, config.notepads[chosen]);
        break;
    }
    default: break;
    }
    return 0;
}

// --- Contacts ------------------------------------------------------------------------------

void ContactsEnable(HWND dialog) {
    // Disabling leaves the checks as they are, so a search choice that is greyed out is still read
    // when the page stores.
    const bool on = !ConfigChecked(dialog, IDC_CFG_NOCONTACTNAME);
    for (int id : {IDC_CFG_BYFIRST, IDC_CFG_BYLAST, IDC_CFG_PROMPT}) ConfigEnable(dialog, id, on);
}

INT_PTR ContactsPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    cvndb::DbConfig& config = b->copy.config;
    if (msg == WM_INITDIALOG) {
        const ContactChecks c = ContactChecksFrom(config);
        ConfigCheck(dialog, IDC_CFG_NOCONTACTNAME, c.noContactName);
        ConfigCheck(dialog, IDC_CFG_BYFIRST, c.search == ContactSearch::FirstName);
        ConfigCheck(dialog, IDC_CFG_BYLAST, c.search == ContactSearch::LastName);
        ConfigCheck(dialog, IDC_CFG_PROMPT, c.search == ContactSearch::Prompt);
        ConfigCheck(dialog, IDC_CFG_ALLCONTACTS, c.selected == SelectedContacts::All);
        ConfigCheck(dialog, IDC_CFG_PRIMARY, c.selected == SelectedContacts::Primary);
        ConfigCheck(dialog, IDC_CFG_LASTSEL, c.selected == SelectedContacts::LastSelection);
        ContactsEnable(dialog);
    } else if (msg == kTabPageStore) {
        ContactChecks c;
        c.noContactName = ConfigChecked(dialog, IDC_CFG_NOCONTACTNAME);
        // The first checked button decides. If none is checked, the search becomes Prompt and,
        // below, the selection becomes LastSelection.
        c.search = ConfigChecked(dialog, IDC_CFG_BYFIRST)  ? ContactSearch::FirstName
                   : ConfigChecked(dialog, IDC_CFG_BYLAST) ? ContactSearch::LastName
                                                      : ContactSearch::Prompt;
        c.selected = ConfigChecked(dialog, IDC_CFG_ALLCONTACTS) ? SelectedContacts::All
                     : ConfigChecked(dialog, IDC_CFG_PRIMARY)   ? SelectedContacts::Primary
                                                          : SelectedContacts::LastSelection;
        StoreContactChecks(config, c);
    } else if (msg == WM_COMMAND && Command(wParam) == IDC_CFG_NOCONTACTNAME) {
        ContactsEnable(dialog);
    }
    return 0;
}

// --- Action --------------------------------------------------------------------------------

INT_PTR ActionPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    cvndb::DbConfig& config = b->copy.config;
    HWND combo = GetDlgItem(dialog, IDC_CFG_ACTIONPAD);
    if (msg == WM_INITDIALOG) {
        const ActionOptions o = ActionOptionsFrom(config);
        ConfigCheck(dialog, IDC_CFG_ACTIONNOTE, o.insert);
        for (int n = 0; n < cvndb::kNotepads; ++n) {
            char line[40];
            // The text counts from 1 and the item data from 0: index 0 named "Notes" reads "  1 :
            // Notes" and carries 0. The precision stops at 20 characters, so the line fits its
            // buffer.
            std::snprintf(line, sizeof line, "%3d : %.20s", n + 1, config.notepads[n].name);
            ConfigAddItem(combo, true, line, n);
        }
        ConfigSelectData(combo, true, o.notepad);
        EnableWindow(combo, o.insert);
    } else if (msg == kTabPageStore) {
        ActionOptions o;
        o.insert = ConfigChecked(dialog, IDC_CFG_ACTIONNOTE);
        // Without a selection the first notepad, index 0, is stored. A disabled combo keeps its
        // selection, so the choice is stored even when the note is switched off.
        o.notepad = static_cast<int>(ConfigSelectedData(combo, true, 0));
        StoreActionOptions(config, o);
    } else if (msg == WM_COMMAND && Command(wParam) == IDC_CFG_ACTIONNOTE) {
        EnableWindow(combo, ConfigChecked(dialog, IDC_CFG_ACTIONNOTE));
    }
    return 0;
}

// --- History -------------------------------------------------------------------------------

INT_PTR HistoryPage(HWND dialog, UINT msg, WPARAM, LPARAM) {
    DbConfigBlock* b = Block(dialog);
    if (!b) return 0;
    cvndb::DbConfig& config = b->copy.config;
    if (msg == WM_INITDIALOG) {
        const HistoryChecks c = HistoryChecksFrom(config.history_mask);
        // Box k has the id IDC_CFG_HIST_FIRST + k and stands for recorded[k], so the ten ids must
        // stay consecutive and in this order.
        for (int k = 0; k < 10; ++k) ConfigCheck(dialog, IDC_CFG_HIST_FIRST + k, c.recorded[static_cast<size_t>(k)]);
        ConfigCheck(dialog, IDC_CFG_HIST_TAB, c.showTab);
    } else if (msg == kTabPageStore) {
        HistoryChecks c;
        for (int k = 0; k < 10; ++k) c.recorded[static_cast<size_t>(k)] = ConfigChecked(dialog, IDC_CFG_HIST_FIRST + k);
        c.showTab = ConfigChecked(dialog, IDC_CFG_HIST_TAB);
        StoreHistoryMask(config, c);
    }
    return 0;
}

}  // namespace

// The row index is also the tab's index and the index into DbConfigDialog::pages, so moving a row
// moves its tab, and kHistoryPage must go on naming the History row. The General page's 8015 is
// the number DbConfigureCard pushes before a page is shown.
const ConfigPageInfo kConfigPageInfo[kConfigPages] = {
    {IDS_CFG_GENERAL, IDD_CFG_GENERAL, 8015, GeneralPage},
    {IDS_CFG_FIELDS, IDD_CFG_FIELDS, 8016, FieldsPage},
    {IDS_CFG_SPECIAL, IDD_CFG_SPECIAL, 8017, SpecialPage},
    {IDS_CFG_ADDRESS, IDD_CFG_ADDRESS, 8018, AddressPage},
    {IDS_CFG_NOTEPADS, IDD_CFG_NOTEPADS, 8045, NotepadsPage},
    {IDS_CFG_CONTACTS, IDD_CFG_CONTACTS, 8046, ContactsPage},
    {IDS_CFG_ACTION, IDD_CFG_ACTION, 8401, ActionPage},
    {IDS_CFG_HISTORY, IDD_CFG_HISTORY, 8420, HistoryPage},
};

// The indeterminate state of a three-state box counts as not checked.
bool ConfigChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void ConfigCheck(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
// For an id the dialog doesn't have, GetDlgItem gives null and EnableWindow merely fails, so one
// list of ids can serve different templates.
void ConfigEnable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// The limit doesn't count the closing zero, hence the extra byte. With a limit of 5, a text of
// nine characters comes back as its first five; an empty control gives an empty string.
std::string ConfigItemText(HWND dialog, int id, int most) {
    std::string text(static_cast<size_t>(most) + 1, '\0');
    GetDlgItemTextA(dialog, id, text.data(), most + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void ConfigAddItem(HWND box, bool combo, const char* text, LPARAM data) {
    // A sorted box may place the text anywhere, so the data goes to the index returned and not to
    // the last row. Errors are negative and set no data.
    const LRESULT at = SendMessageA(box, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageA(box, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

void ConfigSelectData(HWND box, bool combo, LPARAM data) {
    const int n = static_cast<int>(SendMessageA(box, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    // Stays -1 if no item carries the data, and setting that index clears the selection. If
    // several items match, the first one wins.
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (static_cast<int>(SendMessageA(box, combo ? CB_GETITEMDATA : LB_GETITEMDATA, i, 0)) == static_cast<int>(data))
            found = i;
    SendMessageA(box, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

LPARAM ConfigSelectedData(HWND box, bool combo, LPARAM none) {
    const LRESULT at = SendMessageA(box, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (at < 0) return none;
    // Going through int keeps the sign, so the "none" entry's -1 comes back as -1. Callers that
    // pass -1 for none treat that entry and a missing selection alike.
    return static_cast<int>(SendMessageA(box, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Nothing is cleared first, so a combo must be filled only once. The entry for no field comes
// first, with -1 as its data.
void ConfigFillFieldCombo(HWND combo, const cvndb::DbConfig& config, int count) {
    ConfigAddItem(combo, true, TextLoad(IDS_CFG_NONE), -1);
    for (int f = 0; f < count; ++f) {
        // Skipping this field breaks the link between position and number: in an unsorted combo
        // field f stands at f + 1 before the gap and at f after it. Selections therefore go by
        // item data.
        if (f == kSurnameField) continue;
        char name[sizeof config.fields[f].name];
        // A name that fills its array may have no closing zero, so a copy is ended by force, at
        // the cost of its last character.
        std::memcpy(name, config.fields[f].name, sizeof name);
        name[sizeof name - 1] = 0;
        ConfigAddItem(combo, true, name, f);
    }
}

}  // namespace contact
