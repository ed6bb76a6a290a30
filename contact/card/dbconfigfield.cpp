// The field dialogs of the Field options page: a field's attributes
// (CFGSTRING for text fields, CFGDATE for date fields) and its six
// search-window columns (CFGSHOW).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/dbconfigpages.h"
#include "contact/card/dbconfigres.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/fieldmap.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Runs two modal dialogs that each edit one field of the configuration block, either its
// attributes or its search columns. DbEditFieldAttributes and DbEditSearchColumns check the field
// index, build a FieldDialog on their own stack and hand it through Run to a dialog procedure,
// which keeps the pointer in DWLP_USER. The block is written only on OK, so Cancel leaves it as it
// was, and the database header isn't touched here at all.
constexpr int kNameChars = 20, kHelpChars = 40, kWidthChars = 2, kColumns = 6;

// What both dialogs are run with.
struct FieldDialog {
    DbConfigBlock* block;
    int field;
    FieldAttrContext ctx;
    cvndb::FieldDef& def() const { return block->copy.config.fields[field]; }
};

FieldDialog* StateOf(HWND dialog) { return reinterpret_cast<FieldDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }
// The pointer is borrowed from the caller's stack. It stays valid because DialogBoxParamA returns
// only after the dialog has ended, and nothing here may free it.
void Keep(HWND dialog, LPARAM lParam) { SetWindowLongPtrA(dialog, DWLP_USER, lParam); }



// The capitalisation radios and their values.
struct CapRadio {
    int id;
    uint16_t value;
};
// The stored value isn't the button's position: first is 3, lower 2 and upper 1, so both
// directions go through this table.
constexpr CapRadio kCapRadios[] = {
    {IDC_FA_CAPNONE, 0}, {IDC_FA_CAPFIRST, 3}, {IDC_FA_CAPLOWER, 2}, {IDC_FA_CAPUPPER, 1}};

// The check boxes and the member of FieldAttrChecks each shows.
struct AttrBox {
    int id;
    bool FieldAttrChecks::*member;
};
// Loading and reading both walk this table, so a further check box needs one row here and a member
// in FieldAttrChecks.
constexpr AttrBox kAttrBoxes[] = {
    {IDC_FA_PHONE, &FieldAttrChecks::phone},          {IDC_FA_NUMERIC, &FieldAttrChecks::numeric},
    {IDC_FA_NONEXACT, &FieldAttrChecks::nonExact},    {IDC_FA_NOMENU, &FieldAttrChecks::noMenu},
    {IDC_FA_AUTOMENU, &FieldAttrChecks::automatic},   {IDC_FA_MENUEDIT, &FieldAttrChecks::allowMenuEdit},
    {IDC_FA_MENUONLY, &FieldAttrChecks::menuOnly},    {IDC_FA_APPEND, &FieldAttrChecks::append},
    {IDC_FA_BUTTON, &FieldAttrChecks::showButton},    {IDC_FA_CRITICAL, &FieldAttrChecks::critical},
    {IDC_FA_PROTECTED, &FieldAttrChecks::protectedField}, {IDC_FA_HIDDEN, &FieldAttrChecks::hidden},
    {IDC_FA_TABSTOP, &FieldAttrChecks::tabStop},      {IDC_FA_INDEXED, &FieldAttrChecks::indexed},
};

// The given capitalisation stands when no radio is checked, so the field keeps its value instead
// of falling to 0.
FieldAttrChecks ChecksOf(HWND dialog, uint16_t capitalisation) {
    FieldAttrChecks c;
    c.capitalisation = capitalisation;
    for (const CapRadio& r : kCapRadios)
        if (ConfigChecked(dialog, r.id)) c.capitalisation = r.value;
    for (const AttrBox& b : kAttrBoxes) c.*b.member = ConfigChecked(dialog, b.id);
    return c;
}

// Works from the boxes as they are now, not from the stored field, so that the enabled state
// follows clicks that haven't been saved yet.
void ApplyEnables(HWND dialog, const FieldDialog& s) {
    const FieldAttrEnables e = FieldAttrEnablesFor(s.ctx, ChecksOf(dialog, s.def().capitalisation));
    for (int id : {IDC_FA_PHONE, IDC_FA_NOMENU, IDC_FA_APPEND}) ConfigEnable(dialog, id, e.textOptions);
    for (int id : {IDC_FA_AUTOMENU, IDC_FA_MENUEDIT, IDC_FA_MENUONLY, IDC_FA_BUTTON}) ConfigEnable(dialog, id, e.menuExtras);
    ConfigEnable(dialog, IDC_FA_NUMERIC, e.numeric);
    ConfigEnable(dialog, IDC_FA_NONEXACT, e.nonExact);
    for (int id : {IDC_FA_CRITICAL, IDC_FA_PROTECTED, IDC_FA_HIDDEN, IDC_FA_TABSTOP, IDC_FA_HELPLINE})
        ConfigEnable(dialog, id, e.general);
    ConfigEnable(dialog, IDC_FA_INDEXED, e.indexing);
}

BOOL OnAttrInit(HWND dialog, FieldDialog& s) {
    const cvndb::FieldDef& d = s.def();
    // EM_LIMITTEXT limits typing, not text set by the program. OnAttrOk reads with the same limit,
    // so a longer text would be cut there.
    SendDlgItemMessageA(dialog, IDC_FA_NAME, EM_LIMITTEXT, kNameChars, 0);
    SetDlgItemTextA(dialog, IDC_FA_NAME, d.name);
    SendDlgItemMessageA(dialog, IDC_FA_HELPLINE, EM_LIMITTEXT, kHelpChars, 0);
    SetDlgItemTextA(dialog, IDC_FA_HELPLINE, d.help);
    const FieldAttrChecks c = FieldAttrChecksFrom(FieldAttributeWord(d), d.capitalisation);
    for (const CapRadio& r : kCapRadios) ConfigCheck(dialog, r.id, r.value == c.capitalisation);
    for (const AttrBox& b : kAttrBoxes) ConfigCheck(dialog, b.id, c.*b.member);
    // Must follow the loops above, because it reads the boxes back.
    ApplyEnables(dialog, s);
    CENTRECHILDWINDOW(dialog);
    return TRUE;
}

void OnAttrOk(HWND dialog, FieldDialog& s) {
    cvndb::FieldDef& d = s.def();
    StoreFieldAttributes(d, s.ctx, ChecksOf(dialog, d.capitalisation), ConfigItemText(dialog, IDC_FA_NAME, kNameChars),
                         ConfigItemText(dialog, IDC_FA_HELPLINE, kHelpChars));
    EndDialog(dialog, IDOK);
}

// The columns of one field: {field or -1, width} six times.
cvndb::SearchSlot* Columns(const FieldDialog& s) { return s.block->copy.config.search[s.field]; }

BOOL OnShowInit(HWND dialog, FieldDialog& s) {
    SetDlgItemTextA(dialog, IDC_SC_LABEL, s.def().name);
    const cvndb::SearchSlot* columns = Columns(s);
    for (int i = 0; i < kColumns; ++i) {
        HWND combo = GetDlgItem(dialog, IDC_SC_FIELD_FIRST + i);
        ConfigFillFieldCombo(combo, s.block->copy.config, FieldsOfLevel(s.ctx.level));
        // A field that the combo doesn't offer at this level matches nothing and leaves the combo
        // without a selection, which OnShowOk stores as -1.
        ConfigSelectData(combo, true, columns[i].field);
        SendDlgItemMessageA(dialog, IDC_SC_WIDTH_FIRST + i, EM_LIMITTEXT, kWidthChars, 0);
        char width[16];
        std::snprintf(width, sizeof width, "%d", columns[i].length);
        SetDlgItemTextA(dialog, IDC_SC_WIDTH_FIRST + i, width);
    }
    CENTRECHILDWINDOW(dialog);
    SetFocus(GetDlgItem(dialog, IDC_SC_FIELD_FIRST));
    return FALSE;  // the focus is set
}

void OnShowOk(HWND dialog, FieldDialog& s) {
    cvndb::SearchSlot* columns = Columns(s);
    for (int i = 0; i < kColumns; ++i) {
        columns[i].field =
            static_cast<int16_t>(ConfigSelectedData(GetDlgItem(dialog, IDC_SC_FIELD_FIRST + i), true, -1));
        // Without a success flag an empty or unreadable box gives 0. Read as unsigned and limited
        // to two characters, a typed width lies between 0 and 99.
        columns[i].length = static_cast<int16_t>(GetDlgItemInt(dialog, IDC_SC_WIDTH_FIRST + i, nullptr, FALSE));
    }
    EndDialog(dialog, IDOK);
}

// The buttons that both dialogs share. FALSE for the rest leaves the command to the dialog
// manager.
INT_PTR Common(HWND dialog, int id) {
    switch (id) {
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_CFG_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
    default: return FALSE;
    }
}

// The push and pop enclose the modal run, so the caller's help context is on top again afterwards.
// A dialog that can't be created gives -1, which is reported and counts as not OK.
bool Run(HWND owner, const char* name, DLGPROC proc, DWORD help, FieldDialog& s) {
    ContactProgram& p = Program();
    PUSHHELPCONTEXT(p.helpStack, help);
    const INT_PTR r = DialogBoxParamA(p.instance, name, owner, proc, reinterpret_cast<LPARAM>(&s));
    POPHELPCONTEXT(p.helpStack);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), name);
    return r == IDOK;
}

// The field must already be in range, since it indexes kFieldMap. The level is the one now in the
// block, which the General page may have changed since the database was opened.
FieldDialog For(DbConfigBlock* block, int field) {
    return {block, field, {block->copy.config.level, kFieldMap[field].flags}};
}

}  // namespace

extern "C" INT_PTR CALLBACK CFGFIELDATTRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        Keep(dialog, lParam);
        return OnAttrInit(dialog, *reinterpret_cast<FieldDialog*>(lParam));
    }
    FieldDialog* s = StateOf(dialog);
    if (!s || msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK: OnAttrOk(dialog, *s); return TRUE;
    // A click on one of these can change what the other controls allow, so the enables are worked
    // out anew.
    case IDC_FA_NOMENU:
    case IDC_FA_NONEXACT:
    case IDC_FA_INDEXED: ApplyEnables(dialog, *s); return TRUE;
    default: return Common(dialog, id);
    }
}

extern "C" INT_PTR CALLBACK CFGFIELDSHOWDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        Keep(dialog, lParam);
        return OnShowInit(dialog, *reinterpret_cast<FieldDialog*>(lParam));
    }
    FieldDialog* s = StateOf(dialog);
    if (!s || msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        OnShowOk(dialog, *s);
        return TRUE;
    }
    return Common(dialog, id);
}

bool DbEditFieldAttributes(HWND owner, DbConfigBlock* block, int field) {
    if (!block || field < 0 || field >= cvndb::kFields) return false;
    FieldDialog s = For(block, field);
    // One procedure serves both templates; only the template and the help number depend on the
    // kind of field.
    const bool date = s.ctx.dateField();
    return Run(owner, date ? IDD_CFGDATE : IDD_CFGSTRING, CFGFIELDATTRDLGPROC, date ? 8020 : 8019, s);
}

bool DbEditSearchColumns(HWND owner, DbConfigBlock* block, int field) {
    if (!block || field < 0 || field >= cvndb::kFields) return false;
    FieldDialog s = For(block, field);
    // The same rule enables the button on the Field options page, so the button and this test
    // agree.
    if (!SearchColumnsEditable(s.ctx)) return false;
    return Run(owner, IDD_CFGSHOW, CFGFIELDSHOWDLGPROC, 8021, s);
}

}  // namespace contact
