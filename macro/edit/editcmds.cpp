// The Insert, Amend, Variables and Label commands on a macro window: each
// builds or changes a line with its statement dialog and hands it to the
// document (macro/edit/logic/lineedit.h), then repaints the code view.
#include <algorithm>
#include <memory>
#include <new>

#include "common/textload.h"
#include "macro/edit/dialogkit.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/lineedit.h"
#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"
#include "macro/frame/codeview.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

constexpr DWORD kStyleNotice = 0x841;     // notice, OK
constexpr DWORD kStyleQuestion = 0x208;   // question, Yes and No
constexpr size_t kCommentBuffer = 256;
// Must stay larger than kMacNameMax, the length AskName allows, to leave room for the NUL.
constexpr size_t kLabelBuffer = 32;

// The document of an editable macro window, or null.
MacroDocument* Editable(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    return s && s->document && !s->readOnly ? s->document.get() : nullptr;
}

const MacroCatalogue& Catalogue() { return Program().catalogue; }

// ---------------------------------------------------------------- builders

bool NewComment(HWND w, MacWorkLine& work, const std::string& start) {
    char text[kCommentBuffer] = "";
    // A start text longer than 255 characters is cut to fit; lstrcpynA ends the copy with a NUL.
    lstrcpynA(text, start.c_str(), sizeof text);
    // 255 characters and the NUL fill the buffer: a comment's limit.
    if (!CVNGETSTR(w, Program().helpStack, HELP_COMMENT, TextLoad(IDS_COMMENT_PROMPT), TextLoad(IDS_INSERT_COMMENT),
                   text, static_cast<int>(kCommentBuffer - 1), 0, FALSE))
        return false;
    MacBuildComment(work, text);
    return true;
}

// Function choice, catalogue lookup, parameter dialog, line: a failure at one step ends the
// command with false, and `work` is filled at the last one.
bool NewCall(HWND w, MacroDocument& doc, MacWorkLine& work) {
    const uint32_t function = MacSelectFunction(w, TextLoad(IDS_INSERT_FUNCTION));
    if (!function) return false;
    // The high word is the module, the low word the key: 0x00030012 gives module 3 and key 0x12.
    const uint16_t module = static_cast<uint16_t>(function >> 16), key = static_cast<uint16_t>(function);
    CatFunction record;
    std::vector<CatParameter> params;
    if (!MacCatFunctionParams(Catalogue(), module, key, &record, &params)) return false;
    std::vector<MacExprBuffer> arguments(params.size());
    // The parameter dialog edits encoded expressions, so each buffer must start as a valid empty
    // one.
    for (MacExprBuffer& a : arguments) MacCodeEmptyExpr(a.data());
    int16_t result = 0;
    // On Cancel the dialog has already undone its references, so nothing is released here.
    if (!MacParameterDialog(w, doc, function, &result, arguments)) return false;
    std::vector<const uint8_t*> p;
    for (const MacExprBuffer& a : arguments) p.push_back(a.data());
    if (MacBuildCall(doc, work, result, key, module, p.data(), static_cast<int>(p.size()))) return true;
    // Nothing takes the references the dialog added.
    for (MacExprBuffer& a : arguments) MacCodeExprReleaseRefs(doc, a.data(), a.data() + a.size());
    if (result) MacVarRelease(doc, result);
    return false;
}

// Asks for the result variable first, then for the expression. The body opens with the result's
// 16-bit id, so the expression dialog starts from a calculation that already has its target.
bool NewCalculation(HWND w, MacroDocument& doc, MacWorkLine& work) {
    MacBuildCalculation(work);
    const std::string caption = TextLoad(IDS_CALC_RESULT);
    const uint32_t chosen = MacChooseVariable(w, doc, caption.c_str(), mtype::kNone, false);
    if (!chosen) return false;
    // The list returns a value holder, not an id; this turns it into the document's variable id
    // and takes the reference the new line will hold.
    const int16_t result = MacVarAddRef(doc, chosen, 1);
    if (!result) return false;
    codec::put_i16(work.body(), 0, result);
    const std::string title = TextLoad(IDS_INSERT_CALC);
    if (!MacExpressionDialog(w, doc, title.c_str(), mtype::kNone, work.body(), true, nullptr)) {
        // A cancelled expression dialog leaves the counts as it found them, so the reference taken
        // above is still there to give back.
        MacVarRelease(doc, result);
        return false;
    }
    // The dialog may have changed the length in place, so the size is measured again before the
    // line is set.
    work.set(mcode::kExpression, MacCodeExprSize(work.body(), work.body() + kMacExprMax));
    return true;
}

bool NewBranch(HWND w, MacroDocument& doc, MacWorkLine& work) {
    MacBuildBranch(work);
    const std::string caption = TextLoad(IDS_INSERT_BRANCH);
    if (!MacBranchDialog(w, doc, caption.c_str(), work.body())) return false;
    // The branch's length depends on what was chosen in the dialog, so it is measured from the
    // finished body.
    work.set(mcode::kBranch, MacCodeBranchSize(work.body(), work.end()));
    return true;
}

// ---------------------------------------------------------------- amenders

bool AmendCall(HWND w, MacroDocument& doc, MacWorkLine& work) {
    // Takes the call apart, edits copies of its arguments and rebuilds the line. `work` still
    // holds the old call until MacRebuildCall.
    MacCallParts call;
    if (!MacReadCall(work.body(), work.body() + work.length(), &call)) return false;
    // The line stores the document's own reference id for the module; the catalogue needs the
    // module number. 0 means the id leads to no module, and the call cannot be amended.
    const uint16_t module = MacRefModuleOfId(doc, call.moduleRef);
    CatFunction record;
    std::vector<CatParameter> params;
    if (!module || !MacCatFunctionParams(Catalogue(), module, call.key, &record, &params)) return false;
    std::vector<MacExprBuffer> arguments;
    // The number of buffers comes from the catalogue's parameter list and not from the stored
    // line.
    if (!MacCallArgBuffers(work, static_cast<int>(params.size()), &arguments)) return false;
    int16_t result = call.result;
    if (!MacParameterDialog(w, doc, (uint32_t{module} << 16) | call.key, &result, arguments)) return false;
    std::vector<const uint8_t*> p;
    for (const MacExprBuffer& a : arguments) p.push_back(a.data());
    // Only 1 counts as rebuilt; another result reports the amendment as failed.
    return MacRebuildCall(doc, work, result, p.data(), static_cast<int>(p.size())) == 1;
}

bool AmendCalculation(HWND w, MacroDocument& doc, MacWorkLine& work) {
    if (MacCodeExprSize(work.body(), work.body() + kMacExprMax) == 0) return false;   // longer than the dialog takes
    const std::string caption = TextLoad(IDS_AMEND_CALC);
    if (!MacExpressionDialog(w, doc, caption.c_str(), mtype::kNone, work.body(), true, nullptr)) return false;
    work.set(mcode::kExpression, MacCodeExprSize(work.body(), work.body() + kMacExprMax));
    return true;
}

bool AmendComment(HWND w, MacWorkLine& work) {
    const uint8_t* text = work.body();
    // The text ends at the first NUL or, without one, at the line's length, so the search stays
    // inside the body.
    const uint8_t* end = std::find(text, text + work.length(), uint8_t{0});
    return NewComment(w, work, std::string(text, end));
}

// ---------------------------------------------------------------- labels

// Asks for a label name until it is one `id` may take (0: a new label);
// false when cancelled.
bool AskName(HWND w, const MacroDocument& doc, DWORD help, int prompt, int16_t id, std::string* name) {
    char text[kLabelBuffer] = "";
    lstrcpynA(text, name->c_str(), sizeof text);
    for (;;) {
        // `text` is kept from round to round, so after a refusal the user corrects the name just
        // typed. On Cancel the caller's `name` is unchanged.
        if (!CVNGETSTR(w, Program().helpStack, help, TextLoad(static_cast<UINT>(prompt)), TextLoad(IDS_LABEL_NAME), text,
                       static_cast<int>(kMacNameMax), 0, FALSE))
            return false;
        // The refusal is the string id of the message to show, and 0 when the name may be used.
        const int refusal = MacLabelNameRefusal(doc, id, text);
        if (refusal == 0) break;
        _OOPS(TextLoad(static_cast<UINT>(refusal)), text);
    }
    *name = text;
    return true;
}

// The label of the current line (the most recently used one there first).
int16_t CurrentLabel(MacroDocument& doc) { return MacLabelAtLine(doc, doc.current_line, nullptr); }

std::string LabelName(const MacroDocument& doc, int16_t id) {
    MacDescriptor d;
    // An id without a descriptor gives an empty name.
    return MacLabelDescriptor(doc, id, &d) ? d.name : std::string();
}

int MoveLabel(HWND w, int step) {
    MacroDocument* doc = Editable(w);
    if (!doc) return 0;
    const int16_t id = CurrentLabel(*doc);
    if (!id) return 0;
    const int from = doc->current_line;
    if (!MacLabelStep(*doc, id, step)) {
        CVNREFUSEDKEY();
        return 0;
    }
    MacViewUpdateScroll(w);
    MacViewKeepVisible(w);
    MacViewRepaintLine(w, from);
    MacViewRepaintLine(w, doc->current_line);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------- statements

int MacEditInsertStatement(HWND w, int type) {
    MacroDocument* doc = Editable(w);
    // Type 3 lies inside the range but has no statement here.
    if (!doc || type < 1 || type > 10 || type == 3) return 0;
    // Taken before the dialogs and used for both the insertion and the repaint, so the two agree
    // even if current_line changes on the way.
    const int line = doc->current_line;
    // Cleared before a dialog opens, so it is false even when the user then cancels.
    Program().untouched = false;
    // The nothrow form makes lack of memory end the command with 0 in place of an exception.
    std::unique_ptr<MacWorkLine> work(new (std::nothrow) MacWorkLine);
    if (!work) return 0;
    bool built = true;
    switch (type) {
    case 1: built = NewCall(w, *doc, *work); break;
    case 2: built = NewCalculation(w, *doc, *work); break;
    case 4: built = NewBranch(w, *doc, *work); break;
    case 5: MacBuildBare(*work, mcode::kEnd); break;
    case 6: MacBuildBare(*work, mcode::kReturn); break;
    case 7: MacBuildBare(*work, mcode::kStop); break;
    case 8: MacBuildBare(*work, mcode::kBlank); break;
    case 9: built = NewComment(w, *work, ""); break;
    case 10: MacBuildBare(*work, mcode::kPause); break;
    default: return 0;
    }
    // The line goes to the document only if its builder succeeded; a cancelled dialog leaves the
    // lines as they were.
    if (!built || !MacEditPutLine(*doc, line, *work)) return 0;
    MacViewUpdateScroll(w);
    MacViewKeepVisible(w);
    // The lines below move down by the insertion, so the view is repainted from here on and not
    // just this line.
    MacViewRepaintFrom(w, line);
    return 1;
}

int MacEditAmendLine(HWND w) {
    MacroDocument* doc = Editable(w);
    if (!doc) return 0;
    const int line = doc->current_line;
    const int code = MacDocLineCode(*doc, line);
    // The editor to run is chosen by the line's code and handed to MacEditAmend, which supplies
    // the work line. The lambdas capture locals by reference, so they must not outlive this call.
    std::function<bool(MacWorkLine&)> edit;
    switch (code) {
    case mcode::kExpression:
        // Calls and calculations share the code kExpression; kind 1 marks a call, and the rest are
        // edited as calculations.
        if (MacCodeCallLineKind(*doc, line) == 1) edit = [&](MacWorkLine& work) { return AmendCall(w, *doc, work); };
        else edit = [&](MacWorkLine& work) { return AmendCalculation(w, *doc, work); };
        break;
    case mcode::kBranch:
        edit = [&](MacWorkLine& work) {
            const std::string caption = TextLoad(IDS_INSERT_BRANCH);
            if (!MacBranchDialog(w, *doc, caption.c_str(), work.body())) return false;
            work.set(mcode::kBranch, MacCodeBranchSize(work.body(), work.end()));
            return true;
        };
        break;
    case mcode::kComment: edit = [&](MacWorkLine& work) { return AmendComment(w, work); }; break;
    default: return 0;   // nothing to amend
    }
    // Any outcome but kDone, a cancelled dialog included, skips the repaint and reports 0.
    if (MacEditAmend(*doc, line, edit) != MacAmend::kDone) return 0;
    MacViewRepaintFrom(w, line);
    return 1;
}

int MacEditVariables(HWND w) {
    MacroDocument* doc = Editable(w);
    if (!doc) return 0;
    const std::string caption = TextLoad(IDS_EDIT_VARIABLES);
    // With `choose` false the list serves for editing alone, so its result is ignored and the
    // command returns 1 however it was closed.
    MacVariableList(w, caption.c_str(), *doc, mtype::kNone, false, false, false);
    return 1;
}

// ---------------------------------------------------------------- labels

int16_t MacLabelAskNew(HWND w) {
    MacroDocument* doc = Editable(w);
    std::string name;
    // Id 0 has the name checked as that of a new label. The function returns the placed label's
    // id, or 0 when nothing was placed.
    if (!doc || !AskName(w, *doc, HELP_LABELPLACE, IDS_LABEL_PLACE, 0, &name)) return 0;
    return MacLabelPlaceAt(*doc, doc->current_line, name);
}

bool MacLabelAskRename(HWND w, int16_t id) {
    MacroDocument* doc = Editable(w);
    if (!doc) return false;
    // The prompt opens with the present name; the rename runs only after AskName has accepted a
    // new one.
    std::string name = LabelName(*doc, id);
    return AskName(w, *doc, HELP_LABELRENAME, IDS_LABEL_RENAME, id, &name) && MacLabelRenameTo(*doc, id, name);
}

bool MacLabelConfirmRemove(HWND w, int16_t id) {
    MacroDocument* doc = Editable(w);
    if (!doc) return false;
    const std::string name = LabelName(*doc, id);
    HANDLE help = Program().helpStack;
    // A label that is still referenced is refused with a notice and no question, since removing it
    // would leave those references without a target.
    if (MacLabelIsReferenced(*doc, id)) {
        _MESSAGEBOXHELP(w, help, 0, kStyleNotice, TextLoad(IDS_LABEL_REMOVE), TextLoad(IDS_LABEL_REFERENCED), name.c_str());
        return false;
    }
    // Any answer but Yes, such as closing the box, keeps the label.
    if (_MESSAGEBOXHELP(w, help, HELP_LABELREMOVE, kStyleQuestion, TextLoad(IDS_LABEL_REMOVE),
                        TextLoad(IDS_LABEL_ASKREMOVE), name.c_str()) != IDYES)
        return false;
    return MacLabelRemoveId(*doc, id) == 1;
}

int MacLabelPlace(HWND w) {
    if (!MacLabelAskNew(w)) return 0;
    // A nonzero id above shows that the window has a document, so the pointer is used without a
    // test.
    MacViewRepaintLine(w, MacWindowDocument(w)->current_line);
    return 1;
}

int MacLabelRename(HWND w) {
    MacroDocument* doc = Editable(w);
    const int16_t id = doc ? CurrentLabel(*doc) : 0;
    // An id of 0 stands for no editable document as well as no label on the line; both end here
    // without a prompt.
    return id && MacLabelAskRename(w, id) ? 1 : 0;
}

int MacLabelRemove(HWND w) {
    MacroDocument* doc = Editable(w);
    const int16_t id = doc ? CurrentLabel(*doc) : 0;
    // A nonzero id also proves `doc` is not null, which the repaint below relies on.
    if (!id || !MacLabelConfirmRemove(w, id)) return 0;
    MacViewRepaintLine(w, doc->current_line);
    return 1;
}

int MacLabelMoveUp(HWND w) { return MoveLabel(w, -1); }
int MacLabelMoveDown(HWND w) { return MoveLabel(w, +1); }

}  // namespace zmacro
