// The statement dialogs on a frame in this process: Cancel in every one of
// them leaves the line's bytes and every reference count as they were; the
// branch dialog applies its enabling rules; the select-function dialog's
// type-ahead and remembered function; the variable list's filters and the
// label list's two orders; and the faults the editor mends (the comment's
// limit, label changes that must be saved, the '=' key where no result may
// be chosen, typed input that the expression's limit refuses).
#include "macro/edit/tests/editor_fixture.h"

#include <functional>

#include "macro/edit/logic/branchform.h"
#include "macro/engine/reftables.h"
#include "macro/frame/logic/viewrules.h"

namespace zmacro::edittest {
namespace {

using namespace mtest;
using testsupport::DialogControl;
using testsupport::kCtrl;

// A macro whose lines name variables, a system variable, labels and the
// CVNMACRO module: a calculation, two function lines (one with a result),
// a branch and a comment.
class Dialogs : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        MacroDocument& doc = Doc();
        // The table entries come first because the lines below are built from the ids handed back
        // here.
        v = MacVarAdd(doc, {mtype::kNumber, "V"});
        w = MacVarAdd(doc, {mtype::kString, "W"});
        l1 = MacLabelAdd(doc, {0, "L1"});
        l2 = MacLabelAdd(doc, {2, "L2"});
        const int16_t own = MacRefAddModule(doc, Own(), 0);
        const int16_t today = MacRefAddSysVar(doc, Program().catalogue.variable_by_number(Own(), 900), 0);
        Add(line('@', expr(v, {var(':', w), var('+', today)})));
        Add(line('@', expr(0, {call(':', 9000, own, {expr(0, {var(':', v)}), empty()})})));
        Add(line('>', branch('>', '?', l1, condition(0, '=', expr(0, {var(':', v)}), expr(0, {number(':', 1)})))));
        Add(line('!', {'n', 'o', 't', 'e', 0}));
        Add(line('@', expr(w, {call(':', 9004, own, {empty(), empty()})})));
        // Cleared last, after the lines are in, so that a modified flag seen later comes from the
        // dialog under test. Snapshot also shows this flag.
        doc.modified = false;
    }
    // Besides a line's index this takes the line count, the place after the last line, where an
    // insertion appends.
    void At(int line) { MacViewSetCurrent(Active(), line); }
    int16_t v = 0, w = 0, l1 = 0, l2 = 0;
};

// Finds the entry by the id in its item data, so the list's order and texts don't matter. An id
// that isn't listed leaves the selection as it was.
void PickLabel(DialogControl& d, int16_t id) {
    HWND list = d.Item(IDC_LL_LIST);
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
        if (static_cast<int16_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == id) {
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            // LB_SETCURSEL sends the parent no notification, so the LBN_SELCHANGE of a real click
            // is sent by hand. Without it the dialog would not hear of the choice.
            SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_LL_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        }
}
// Returns the ids in display order, read from the item data, so that tests can compare orders
// without relying on names.
std::vector<int16_t> LabelOrder(DialogControl& d) {
    std::vector<int16_t> ids;
    HWND list = d.Item(IDC_LL_LIST);
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
        ids.push_back(static_cast<int16_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return ids;
}
std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> texts;
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        char text[128] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}
// Gives "" when nothing is selected, which lets a test state "no selection" as an expected text
// like the others.
std::string Selected(HWND list) {
    const LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return "";
    char text[128] = "";
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
}
// Sent straight to the display control, not posted, so the last token is gone when this returns
// and the next step of the script sees the shorter expression.
void Backspace(DialogControl& d) { SendMessageA(d.Item(IDC_EX_DISPLAY), WM_KEYDOWN, VK_BACK, 0); }

TEST_F(Dialogs, CancelInEveryStatementDialogChangesNothing) {
    // One edit that ends in Cancel. The scripts are queued first, in the order in which their
    // dialogs will open, then the key opens the outermost dialog and the scripts run while it is
    // up.
    struct Case {
        const char* what;
        int line;   // the current line, -1 for the place after the last
        std::function<void()> scripts;
        std::function<void()> key;
    };
    const Case cases[] = {
        {"amending a calculation: tokens, the result variable, then Cancel", 0,
         [&] {
             // Turns V = W + [Today] into W = W + V before cancelling. Removing [Today] takes its
             // count to zero, so Cancel must bring back the entry under the same id as well as the
             // counts of V and W.
             Expect("Amend calculation", [](DialogControl& d) {
                 Backspace(d);   // [Today]: its only reference
                 d.Click(IDC_EX_PLUS);
                 d.SelectString(IDC_EX_VARIABLES, "V");
                 d.Click(IDC_EX_SELECT);
                 d.Click(IDC_EX_RESULT);
                 d.Click(IDCANCEL);
             });
             // Runs inside the script above, when its Result button opens the chooser. Its OK is
             // accepted, yet the outer Cancel must still undo the choice.
             Expect("Store expression result in variable", [](DialogControl& d) {
                 d.SelectString(IDC_VL_LIST, "W");
                 d.Click(IDOK);
             });
         },
         [&] { Key(VK_RETURN); }},
        {"amending a branch: kind, count and label changed, then Cancel", 2,
         [&] {
             // The caption says "Insert" for an amended branch too. Repeat is chosen before the
             // count because the kind decides which buttons are enabled.
             Expect("Insert branch", [](DialogControl& d) {
                 d.Click(IDC_BR_REPEAT);
                 d.Click(IDC_BR_COUNT);
                 d.Click(IDC_BR_GOSUB);
                 d.Click(IDC_BR_SETLABEL);
                 d.Click(IDCANCEL);
             });
             ExpressionVariable("Set number expression", "V");
             // Takes L2 where the line names L1, so Cancel has two label counts to put right.
             Expect("Set branch label", [this](DialogControl& d) {
                 PickLabel(d, l2);
                 d.Click(IDOK);
             });
         },
         [&] { Key(VK_RETURN); }},
        {"amending a function line: an argument typed, then Cancel", 1,
         [&] {
             Expect("Function parameters & return value", [](DialogControl& d) {
                 d.Click(IDC_FP_BUTTON1);
                 d.Click(IDC_FP_BUTTON1 + 1);
                 d.Click(IDCANCEL);
             });
             // The first argument was V and is left empty, and the second gets the string x. Both
             // inner dialogs end with OK, so it is the Cancel of the parameter dialog that must
             // restore V's reference.
             Expect("Function parameter", [](DialogControl& d) {
                 Backspace(d);   // V goes
                 d.Click(IDOK);
             });
             ExpressionOf("Function parameter", IDC_EX_STRING, "x");
         },
         [&] { SendMessageA(View(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, MacViewRowTop(1, GetFrameState(frame_)->lineHeight))); }},
        {"amending a function's result variable, then Cancel", 4,
         [&] {
             Expect("Function parameters & return value", [](DialogControl& d) {
                 d.Click(IDC_FP_RESULT);
                 d.Click(IDCANCEL);
             });
             Expect("Variable to store return value", [](DialogControl& d) {
                 d.SelectString(IDC_VL_LIST, "V");
                 d.Click(IDOK);
             });
         },
         [&] { Key(VK_RETURN); }},
        {"amending a comment, then Cancel", 3, [&] { driver_.ExpectClick("Insert comment", IDCANCEL); },
         [&] { Key(VK_RETURN); }},
        {"inserting a function: Cancel in the function list", -1,
         [&] { driver_.ExpectClick("Insert function", IDCANCEL); }, [&] { Key('F', kCtrl); }},
        {"inserting a function: an argument set, Cancel in the parameters", -1,
         [&] {
             Expect("Insert function", [](DialogControl& d) {
                 d.SetText(IDC_SF_SEARCH, "MessageBox");
                 d.Click(IDOK);
             });
             Expect("Function parameters & return value", [](DialogControl& d) {
                 d.Click(IDC_FP_BUTTON1);
                 d.Click(IDCANCEL);
             });
             ExpressionVariable("Function parameter", "[Today]");
         },
         [&] { Key('F', kCtrl); }},
        {"inserting a calculation: Cancel in the chooser", -1,
         [&] { driver_.ExpectClick("Store calculation result in variable", IDCANCEL); }, [&] { Char('='); }},
        {"inserting a calculation: a variable added, Cancel in the expression", -1,
         [&] {
             // The result variable is confirmed before the expression dialog opens, so the later
             // Cancel has to release V as well as the W added in the expression.
             Expect("Store calculation result in variable", [](DialogControl& d) {
                 d.SelectString(IDC_VL_LIST, "V");
                 d.Click(IDOK);
             });
             Expect("Insert calculation", [](DialogControl& d) {
                 d.SelectString(IDC_EX_VARIABLES, "W");
                 d.Click(IDC_EX_SELECT);
                 d.Click(IDCANCEL);
             });
         },
         [&] { Char('='); }},
        {"inserting a branch: a condition and a label, then Cancel", -1,
         [&] {
             Expect("Insert branch", [](DialogControl& d) {
                 d.Click(IDC_BR_IF);
                 d.Click(IDC_BR_LEFT);
                 d.Click(IDC_BR_SETLABEL);
                 d.Click(IDCANCEL);
             });
             // Both the condition's V and the label L1 are taken by dialogs closed with OK, and no
             // line ever comes to hold them, so the branch dialog must release them itself.
             ExpressionVariable("Set condition expression", "V");
             Expect("Set branch label", [this](DialogControl& d) {
                 PickLabel(d, l1);
                 d.Click(IDOK);
             });
         },
         [&] { Key('B', kCtrl); }},
        {"inserting a comment, then Cancel", -1, [&] { driver_.ExpectClick("Insert comment", IDCANCEL); },
         [&] { Key(VK_SPACE); }},
        {"placing a label, then Cancel", 3, [&] { driver_.ExpectClick("Label Name:", IDCANCEL); },
         [&] { Key('L', kCtrl); }},
    };
    for (const Case& c : cases) {
        // The cases share one document and run in turn. As each leaves it unchanged, the line
        // count is still 5 for the inserting cases and the amended lines keep their numbers.
        At(c.line < 0 ? static_cast<int>(Doc().line_count()) : c.line);
        const std::string before = Snapshot();
        c.scripts();
        c.key();
        // A script left over means its dialog never opened. Without this check a key that did
        // nothing would pass the snapshot comparison below.
        EXPECT_EQ(driver_.PendingScripts(), 0u) << c.what;
        // Compares the line bytes, table ids, counts and the modified flag, so a cancelled edit
        // may not mark the document as changed either.
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    // The opposite check to the pending scripts: no dialog came up without a script, and no
    // message box was shown.
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
    EXPECT_TRUE(Shown().empty());
}

// The left side gets [Today] (a new system-variable entry), then a second
// edit removes it and is cancelled: the entry must still be there for the
// id the restored side names.
TEST_F(Dialogs, ACancelledEditInsideAnotherDialogKeepsWhatWasThere) {
    // Left is clicked twice: the first expression is confirmed with [Now], the second is
    // cancelled, and then the branch itself is accepted so that its bytes can be examined.
    Expect("Insert branch", [](DialogControl& d) {
        d.Click(IDC_BR_IF);
        d.Click(IDC_BR_LEFT);
        d.Click(IDC_BR_LEFT);
        d.Click(IDOK);
    });
    ExpressionVariable("Set condition expression", "[Now]");
    // Has the same caption as the expression before it, so it must be queued second to meet the
    // second click.
    Expect("Set condition expression", [](DialogControl& d) {
        Backspace(d);
        d.Click(IDCANCEL);
    });
    At(5);
    Key('B', kCtrl);
    const uint16_t now = Program().catalogue.variable_by_number(Own(), 901);
    // System variables have negative ids, counting down from -1. The new entry should be the
    // second one; if -2 holds something else, id becomes 0 and the assertion stops the test before
    // the bytes are compared.
    const int16_t id = MacRefSysVarHolder(Doc(), -2) == MacHolderOfSysVar(now) ? -2 : 0;
    ASSERT_EQ(id, -2);   // [Today] is -1
    // Goto ('>') and '=' are the dialog's defaults. The right side stays empty and the label is 0
    // because neither was set.
    EXPECT_EQ(LineHex(5), hex(line('>', branch('>', '?', 0, condition(0, '=', expr(0, {var(':', id)}), empty())))));
    // One reference for the one place that names [Now]: the cancelled Backspace neither took it
    // away nor left an extra one.
    EXPECT_EQ(Doc().sysvars.back().count, 1);
}

// Compares the dialog's controls with what MacBranchRules returns for each kind. It therefore
// tests that the dialog follows the rules, not that the rules themselves are right.
TEST_F(Dialogs, TheBranchDialogAppliesItsEnablingRules) {
    struct Control {
        int id;
        bool visible;   // shown or hidden, else enabled or disabled
    };
    std::vector<std::string> failures;
    Expect("Insert branch", [&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_BR_NONE));
        EXPECT_TRUE(d.IsChecked(IDC_BR_GOTO));
        EXPECT_TRUE(d.IsChecked(IDC_BR_EQ));
        // Pairs each radio button with the kind byte that the branch line stores. The order
        // matters: While follows If, while Goto is still the selected action, so it can be seen
        // passing its selection on.
        const std::pair<int, uint8_t> kinds[] = {{IDC_BR_IF, '?'},     {IDC_BR_WHILE, '*'}, {IDC_BR_ELSEIF, '/'},
                                                 {IDC_BR_REPEAT, '#'}, {IDC_BR_NONE, '!'}};
        for (const auto& [radio, kind] : kinds) {
            d.Click(radio);
            const MacBranchControls want = MacBranchRules(kind);
            // The enabled state of a control can be read at once, while its visibility has to be
            // taken from the style bit.
            auto on = [&](int id) { return IsWindowEnabled(d.Item(id)) != FALSE; };
            // The dialog itself is shown once its queue is empty: the style says.
            auto shown = [&](int id) { return (GetWindowLongA(d.Item(id), GWL_STYLE) & WS_VISIBLE) != 0; };
            // Filled by position, so the entries must stay in the order of the members of
            // MacBranchControls. Controls that change together are joined with &&, so one that
            // lags behind shows as a difference wherever the rule wants the group on.
            const MacBranchControls got = {on(IDC_BR_LEFT) && on(IDC_BR_RIGHT),
                                           shown(IDC_BR_LEFTSHOW) && shown(IDC_BR_GT) && shown(IDC_BR_IS),
                                           on(IDC_BR_COUNT),
                                           shown(IDC_BR_COUNTSHOW),
                                           on(IDC_BR_GOTO),
                                           on(IDC_BR_GOSUB),
                                           on(IDC_BR_BEGIN)};
            EXPECT_EQ(got, want) << kind;
            EXPECT_EQ(shown(IDC_BR_RIGHTSHOW), want.condition) << kind;
            // A label can be set for Goto and Gosub but not for Begin, whatever the kind of the
            // branch.
            EXPECT_EQ(on(IDC_BR_SETLABEL), d.IsChecked(IDC_BR_GOTO) || d.IsChecked(IDC_BR_GOSUB)) << kind;
            if (kind == '*') EXPECT_TRUE(d.IsChecked(IDC_BR_GOSUB));   // While: Goto passed its selection on
        }
        d.Click(IDC_BR_IF);
        d.Click(IDC_BR_BEGIN);
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_BR_SETLABEL)));
        // Begin is selected when None disables it, so the selection has to move. It goes to Gosub,
        // which the '<' in the line expected below confirms.
        d.Click(IDC_BR_NONE);   // Begin is not for a branch without condition
        EXPECT_TRUE(d.IsChecked(IDC_BR_GOSUB));
        d.Click(IDOK);
    });
    At(5);
    Key('B', kCtrl);
    EXPECT_EQ(LineHex(5), hex(line('>', branch('<', '!', 0))));
}

// Each button's dialog is cancelled at once. The test covers the way from the button to the dialog
// and that the document keeps its five lines.
TEST_F(Dialogs, TheToolButtonsInsertAFunctionACalculationAndABranch) {
    for (const char* caption : {"Insert function", "Store calculation result in variable", "Insert branch"})
        driver_.ExpectClick(caption, IDCANCEL);
    HWND bar = GetFrameState(frame_)->toolBar;
    // WM_COMMAND is what the bar gets from a real click. SendMessageA returns after the modal
    // dialog has ended, so the three dialogs open one after another in the order of the captions
    // above.
    for (int button : {TOOL_FUNC, TOOL_CALC, TOOL_BRANCH})
        SendMessageA(bar, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(bar, button)));
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    ASSERT_EQ(driver_.shown().size(), 3u);
    EXPECT_EQ(Doc().line_count(), 5u);
}

// MessageBox has two parameters, ProfileWrite four: the dialog is two row
// pitches higher for the second, and shows as many rows as parameters.
TEST_F(Dialogs, TheParameterDialogShowsOneRowPerParameterAndShrinks) {
    struct Seen {
        int height = 0, pitch = 0;
        std::vector<bool> rows;
    };
    // Opens the parameter dialog for one function and records its measures through the pointer.
    // Key returns after both dialogs have closed, so seen is filled when look returns.
    auto look = [this](const char* function, Seen* seen) {
        Expect("Insert function", [function](DialogControl& d) {
            d.SetText(IDC_SF_SEARCH, function);
            d.Click(IDOK);
        });
        Expect("Function parameters & return value", [seen](DialogControl& d) {
            RECT r, first, second;
            GetWindowRect(d.hwnd(), &r);
            GetWindowRect(d.Item(IDC_FP_PARAM1), &first);
            GetWindowRect(d.Item(IDC_FP_PARAM1 + 1), &second);
            seen->height = r.bottom - r.top;
            // The distance between the tops of the first two rows. It is measured, not written as
            // a constant, so the check holds for other fonts and dialog units.
            seen->pitch = second.top - first.top;
            // Looks at the style bit of the five argument rows because IsWindowVisible would also
            // depend on the dialog, which may not be shown yet.
            for (int i = 0; i < 5; ++i)
                seen->rows.push_back((GetWindowLongA(d.Item(IDC_FP_ARG1 + i), GWL_STYLE) & WS_VISIBLE) != 0);
            d.Click(IDCANCEL);
        });
        Key('F', kCtrl);
    };
    Seen two, four;
    look("MessageBox", &two);
    look("ProfileWrite", &four);
    EXPECT_EQ(two.rows, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(four.rows, (std::vector<bool>{true, true, true, true, false}));
    // Guards the next check: with a pitch of 0, two dialogs of equal height would satisfy it.
    EXPECT_GT(two.pitch, 0);
    EXPECT_EQ(four.height - two.height, 2 * two.pitch);
}

TEST_F(Dialogs, TypeAheadAndTheRememberedFunction) {
    struct Typed {
        const char* text;
        const char* selected;   // "" for none
    };
    // Case is ignored and the first function with the typed beginning is taken: "m" stops at
    // MenuAddItem, "mes" goes on to MessageBox. "zz" clears the selection, and "in" after it shows
    // that a match is found again.
    const Typed cases[] = {{"m", "MenuAddItem"}, {"mes", "MessageBox"}, {"MID", "Mid"}, {"le", "Left"},
                           {"len", "Length"},   {"zz", ""},             {"in", "InputDate"}};
    std::vector<std::string> info;
    Expect("Insert function", [&](DialogControl& d) {
        // Holds only if no remembered function survives from another test, since others in this
        // suite choose MessageBox and ProfileWrite. SetUp must start without one.
        EXPECT_EQ(Selected(d.Item(IDC_SF_MODULES)), "Macro Manager");   // nothing chosen yet
        EXPECT_EQ(Selected(d.Item(IDC_SF_FUNCTIONS)), "");
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDOK)));
        for (const Typed& t : cases) {
            d.SetText(IDC_SF_SEARCH, t.text);
            EXPECT_EQ(Selected(d.Item(IDC_SF_FUNCTIONS)), t.selected) << t.text;
            // OK must follow the selection in both directions: enabled with a match, disabled
            // again for "zz".
            EXPECT_EQ(IsWindowEnabled(d.Item(IDOK)) != FALSE, *t.selected != 0) << t.text;
            if (!*t.selected) EXPECT_EQ(d.Text(IDC_SF_FUNCTION), "") << t.text;
        }
        d.SetText(IDC_SF_SEARCH, "inputt");
        info = {d.Text(IDC_SF_FUNCTION), d.Text(IDC_SF_RETURNS), d.Text(IDC_SF_FLAGS)};
        // Beep is confirmed here, but its parameter dialog is cancelled below. It is still
        // remembered, so the OK of the function list decides, not the insertion of a line.
        d.SetText(IDC_SF_SEARCH, "beep");
        d.Click(IDOK);
    });
    driver_.ExpectClick("Function parameters & return value", IDCANCEL);
    Key('F', kCtrl);
    EXPECT_EQ(info, (std::vector<std::string>{"Asks for a text", "The text typed", "NONE"}));

    // The next time the function chosen last stands selected.
    Expect("Insert function", [&](DialogControl& d) {
        EXPECT_EQ(Selected(d.Item(IDC_SF_FUNCTIONS)), "Beep");
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDOK)));
        // The descriptions must be filled for the preselected function too, although nothing was
        // typed this time.
        info = {d.Text(IDC_SF_FUNCTION), d.Text(IDC_SF_RETURNS), d.Text(IDC_SF_FLAGS)};
        d.Click(IDCANCEL);
    });
    Key('F', kCtrl);
    EXPECT_EQ(info, (std::vector<std::string>{"Sounds the beep", "NOTHING", "NONE"}));
    EXPECT_EQ(driver_.PendingScripts(), 0u);
}

TEST_F(Dialogs, TheVariableListsFiltersAndTheLabelListsOrdersStayWithTheDocument) {
    // The expression dialog's Edit list: system variables listed.
    std::vector<std::string> all, unreferenced, current;
    // Edit list is clicked twice so that the second opening can show which filter settings were
    // kept.
    Expect("Amend calculation", [](DialogControl& d) {
        d.Click(IDC_EX_EDITLIST);
        d.Click(IDC_EX_EDITLIST);
        d.Click(IDCANCEL);
    });
    Expect("Edit variables", [&](DialogControl& d) {
        // Opened for editing, the list chooses nothing: OK is disabled and the Cancel button reads
        // "Done".
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDOK)));
        EXPECT_EQ(d.Text(IDCANCEL), "Done");
        all = ListTexts(d.Item(IDC_VL_LIST));
        d.Click(IDC_VL_UNREFERENCED);
        unreferenced = ListTexts(d.Item(IDC_VL_LIST));
        // Switches the first filter off again, so that the next list shows the effect of the other
        // filter alone.
        d.Click(IDC_VL_UNREFERENCED);
        d.Click(IDC_VL_ONLYMODULE);   // with [Current macro]
        current = ListTexts(d.Item(IDC_VL_LIST));
        d.Click(IDCANCEL);
    });
    Expect("Edit variables", [&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_VL_ONLYMODULE));   // kept in the document
        EXPECT_EQ(ListTexts(d.Item(IDC_VL_LIST)), current);
        d.Click(IDCANCEL);
    });
    At(0);
    Key(VK_RETURN);
    // The system variables of the installed modules (eleven of CVNMACRO,
    // two of ZCONTACT, four of ZTIME) and V, W.
    ASSERT_EQ(all.size(), 19u);
    // In byte order '[' comes after V and W, so a system variable at the front shows that the list
    // isn't sorted by plain character codes.
    EXPECT_EQ(all.front(), "[ActiveCard]");
    // Most system variables have no reference either, so an empty list also shows that this filter
    // leaves them out.
    EXPECT_TRUE(unreferenced.empty());   // V and W are named by lines
    EXPECT_EQ(current, (std::vector<std::string>{"V", "W"}));
    EXPECT_TRUE(Doc().list_only_module);

    // The label list: by position first (a fresh document's order), then
    // alphabetically; the order stays with the document.
    MacLabelAdd(Doc(), {4, "A"});
    // The labels were added in the order L1, L2, A, Z. By line that becomes L1 (0), Z (1), L2 (2),
    // A (4), by name A, L1, L2, Z. Neither equals the order of adding, so an unsorted list would
    // fail both checks.
    const int16_t z = MacLabelAdd(Doc(), {1, "Z"}), a = MacLabelFindByName(Doc(), "A");
    std::vector<int16_t> byLine, byName, again;
    Expect("Insert branch", [](DialogControl& d) {
        d.Click(IDC_BR_SETLABEL);
        d.Click(IDC_BR_SETLABEL);
        d.Click(IDCANCEL);
    });
    Expect("Set branch label", [&](DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(IDC_LL_BYLINE));
        byLine = LabelOrder(d);
        d.Click(IDC_LL_BYNAME);
        byName = LabelOrder(d);
        d.Click(IDCANCEL);
    });
    // The second opening touches no radio button. Its order can come only from what the first left
    // in the document, even though that dialog was cancelled.
    Expect("Set branch label", [&](DialogControl& d) {
        again = LabelOrder(d);
        d.Click(IDCANCEL);
    });
    Key('B', kCtrl);
    EXPECT_EQ(byLine, (std::vector<int16_t>{l1, z, l2, a}));
    EXPECT_EQ(byName, (std::vector<int16_t>{a, l1, l2, z}));
    EXPECT_EQ(again, byName);
    // The value 0 stands for the order by name, the one chosen last.
    EXPECT_EQ(Doc().labels_sort, 0);
}

TEST_F(Dialogs, VariablesAreMadeRenamedAndDeletedInTheEditor) {
    std::vector<std::string> listed;
    Expect("Edit variables", [&](DialogControl& d) {
        // Returns once the New variable dialog has closed, so the list read next already holds Z.
        d.Click(IDC_VL_NEW);
        listed = ListTexts(d.Item(IDC_VL_LIST));
        EXPECT_EQ(Selected(d.Item(IDC_VL_LIST)), "Z");   // the new one is selected
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_VL_DELETE)));
        d.Click(IDC_VL_EDIT);
        d.Click(IDC_VL_DELETE);   // unreferenced: no question
        // V is selected by hand because the entry selected before has just been deleted.
        d.SelectString(IDC_VL_LIST, "V");
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_VL_DELETE)));   // named by lines
        d.Click(IDCANCEL);
    });
    // One script makes three attempts: a refused name leaves this dialog open with its field, and
    // the script simply types the next one. The label dialog behaves differently and is opened
    // anew for each attempt.
    Expect("New variable", [](DialogControl& d) {
        d.Click(IDOK);   // blank
        d.SetText(IDC_VE_NAME, "V");
        d.Click(IDOK);   // taken
        d.SetText(IDC_VE_NAME, "Z");
        d.Click(IDOK);
    });
    Expect("Edit variable", [](DialogControl& d) {
        EXPECT_EQ(d.Text(IDC_VE_NAME), "Z");
        d.SetText(IDC_VE_NAME, "Y");
        d.Click(IDOK);
    });
    Key(VK_SPACE, kCtrl);
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    EXPECT_EQ(listed, (std::vector<std::string>{"V", "W", "Z"}));   // no system variables here
    const std::vector<Box> shown = Shown();
    // Just the two refusals. A question before the deletion of Y would appear here as a third box.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Variable name may not be blank");
    EXPECT_EQ(shown[1].text, "Variable name 'V' already exists");
    EXPECT_EQ(MacVarFindByName(Doc(), "Y"), 0);   // renamed, then deleted
    EXPECT_EQ(Doc().variables.size(), 2u);
    // The table ends with the same two variables as at the start, but making, renaming and
    // deleting one still counts as a change.
    EXPECT_TRUE(Doc().modified);   // the file keeps its variables
}

TEST_F(Dialogs, ACommentTakesAtMost255Characters) {
    LRESULT limit = 0;
    Expect("Insert comment", [&](DialogControl& d) {
        limit = SendMessageA(d.Item(CVNINPUT_EDIT), EM_GETLIMITTEXT, 0, 0);
        // Setting the text by message isn't held back by the edit control's limit, which applies
        // to typing. That is why the limit is read separately above and the text is exactly 255
        // long.
        d.SetText(CVNINPUT_EDIT, std::string(255, 'c'));
        d.Click(IDOK);
    });
    TypeInto("Insert comment", "");
    At(5);
    // The first comment goes in at 5 and the current line moves on behind it, so the second key
    // appends at 6 instead of pushing the first comment down.
    Key(VK_SPACE);
    Key(VK_SPACE);
    EXPECT_EQ(limit, 255);
    // The line's data is 256 bytes: the 255 characters and the closing NUL.
    EXPECT_EQ(LineHex(5), hex(line('!', cat({Bytes(255, 'c'), {0}}))));
    EXPECT_EQ(LineHex(6), hex(line('!', {0})));   // an empty comment is its NUL
}

TEST_F(Dialogs, LabelChangesAreSavedWhenTheWindowCloses) {
    // Each refused name brings the label dialog up again as a new one, so the three attempts need
    // three scripts under the same caption.
    TypeInto("Label Name:", "");
    TypeInto("Label Name:", "L2");
    TypeInto("Label Name:", "Placed");
    At(4);
    Key('L', kCtrl);
    // Blank and taken names were refused, then the third went in.
    std::vector<Box> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Label name may not be blank");
    EXPECT_EQ(shown[1].text, "Label name 'L2' already exists");
    EXPECT_TRUE(Doc().modified);
    g_boxes.clear();
    // Answers the question about saving with Cancel. The close is then called off and the window
    // must remain, which the rest of the test needs.
    g_answers = {IDCANCEL};
    Command(CMD_WINDOW_CLOSE);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, "Save macro file");
    EXPECT_NE(Active(), nullptr);

    // Removing a referenced label is refused with the notice; an unreferenced
    // one after the question.
    Doc().modified = false;
    // The earlier boxes are dropped so that the counts below concern the deletions alone. With the
    // modified flag cleared as well, the check at the end shows that deleting a label sets it by
    // itself.
    g_boxes.clear();
    At(0);
    Command(CMD_LABEL_DELETE);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Label 'L1' is still referenced. Cannot remove it.");
    EXPECT_EQ(Shown()[0].style, 0x841u);
    EXPECT_EQ(Shown()[0].help, 0u);
    g_boxes.clear();
    g_answers = {IDYES};
    At(4);
    Command(CMD_LABEL_DELETE);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Are you sure you want to remove label 'Placed'?");
    EXPECT_EQ(Shown()[0].style, 0x208u);
    EXPECT_EQ(Shown()[0].help, 8103u);
    EXPECT_EQ(MacLabelFindByName(Doc(), "Placed"), 0);
    EXPECT_TRUE(Doc().modified);
}

TEST_F(Dialogs, TheEqualsKeyFollowsTheResultButton) {
    size_t shownBefore = 0, shownAfter = 0, beeps = 0;
    Expect("Function parameters & return value", [](DialogControl& d) {
        d.Click(IDC_FP_BUTTON1);
        d.Click(IDOK);
    });
    Expect("Function parameter", [&](DialogControl& d) {
        // An argument has no result variable of its own, so the button is disabled and the '=' key
        // has to be refused in the same way.
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_EX_RESULT)));
        shownBefore = driver_.shown().size();
        // Holds the running total first and becomes the difference after the key, so beeps from
        // earlier steps don't count.
        beeps = Beeps();
        SendMessageA(d.Item(IDC_EX_DISPLAY), WM_CHAR, '=', 0);
        shownAfter = driver_.shown().size();
        beeps = Beeps() - beeps;
        d.Click(IDOK);
    });
    At(1);
    Key(VK_RETURN);
    EXPECT_EQ(shownAfter, shownBefore);   // no chooser came up
    EXPECT_EQ(beeps, 1u);
    // Both dialogs were closed with OK, so the line is written again and must still equal its
    // first form, with no result variable picked up.
    EXPECT_EQ(LineHex(1), hex(line('@', expr(0, {call(':', 9000, 1, {expr(0, {var(':', v)}), empty()})}))));

    // Where the button is enabled, '=' chooses the result.
    Expect("Amend calculation", [](DialogControl& d) {
        SendMessageA(d.Item(IDC_EX_DISPLAY), WM_CHAR, '=', 0);
        d.Click(IDOK);
    });
    Expect("Store expression result in variable", [](DialogControl& d) {
        d.SelectString(IDC_VL_LIST, "W");
        d.Click(IDOK);
    });
    At(0);
    Key(VK_RETURN);
    // A line has a 4-byte head with the data length at offset 2. The data of a calculation begins
    // with the id of its result variable, so offset 4 must now hold W instead of V.
    EXPECT_EQ(codec::get_i16(MacDocLockLine(Doc(), 0), 4), w);
}

TEST_F(Dialogs, TypedInputTheLimitRefusesStaysInItsField) {
    // A calculation of 248 bytes: a pending '+' makes 250 and a NUMBER (14
    // bytes) no longer fits.
    Add(line('@', expr(0, {text(':', std::string(235, 's'))})));
    std::string kept;
    bool stayed = false;
    size_t beeps = 0;
    Expect("Amend calculation", [&](DialogControl& d) {
        // Only the operator is entered here. The 7 stays as typed text in its field, and OK has to
        // try to take it into the expression before the dialog may close.
        d.Click(IDC_EX_PLUS);
        d.SetText(IDC_EX_NUMBER, "7");
        beeps = Beeps();
        // The number is refused, so this OK must beep and leave the dialog open. The checks after
        // it run in the same script, while the window still exists.
        d.Click(IDOK);
        beeps = Beeps() - beeps;
        // Ending the dialog would give its owner back its input.
        stayed = !IsWindowEnabled(GetWindow(d.hwnd(), GW_OWNER));
        kept = d.Text(IDC_EX_NUMBER);
        // Ends the dialog, which is still open, and discards the pending '+', so the line must
        // come out with its old bytes.
        d.Click(IDCANCEL);
    });
    At(5);
    const std::string before = LineHex(5);
    Key(VK_RETURN);
    EXPECT_EQ(beeps, 1u);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, "7");
    EXPECT_EQ(LineHex(5), before);
}

}  // namespace
}  // namespace zmacro::edittest
