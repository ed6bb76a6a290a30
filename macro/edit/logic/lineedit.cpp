// Line editing on a macro document (lineedit.h).
#include "macro/edit/logic/lineedit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "macro/engine/env.h"

namespace zmacro {

namespace {

using Item = MacroExprItemLayout;

// The stored length covers the body alone, so the head is added to get the whole record.
size_t RecordSize(const uint8_t* record) { return MacroLine::kHead + codec::get<MacroLine::Length>(record); }

int InsertRecord(MacroDocument& doc, int line, const uint8_t* record) {
    return MacDocInsertLineRecord(doc, line, record, RecordSize(record));
}

}  // namespace

void MacEditReport(const MacroDocument& doc, int textId) {
    if (doc.env) doc.env->show(doc.env->text(textId));
}

// Takes over references that the work line already holds, so success adds none. Unlike the other
// insertions here, it also moves the labels and the current line.
int MacEditPutLine(MacroDocument& doc, int line, const MacWorkLine& work) {
    if (InsertRecord(doc, line, work.bytes) < 0) {
        // The counts the dialogs added belong to no line now.
        MacWorkLine copy = work;
        // Released on a copy, because the caller's line is const.
        MacCodeLineReleaseRefs(doc, copy.bytes);
        MacEditReport(doc, kTextCannotInsert);
        return 0;
    }
    doc.modified = true;
    MacLabelsLineInserted(doc, line);
    if (doc.current_line >= line) ++doc.current_line;
    return 1;
}

// The callback edits a copy and keeps the counts in step with its own changes; when it returns
// false it must have undone them. Labels and the current line stay put, since one line replaces
// another.
MacAmend MacEditAmend(MacroDocument& doc, int line, const std::function<bool(MacWorkLine&)>& edit) {
    if (line < 0 || static_cast<size_t>(line) >= doc.line_count()) return MacAmend::kNothing;
    std::unique_ptr<MacWorkLine> work(new (std::nothrow) MacWorkLine);
    std::unique_ptr<MacWorkLine> pin(new (std::nothrow) MacWorkLine);
    if (!work || !pin || !MacDocCopyLine(doc, line, work->bytes)) return MacAmend::kNothing;
    *pin = *work;
    // The pin is a second reference to everything the old line names, so the callback can release
    // an old id without its count reaching 0. Replacing A (count 1) by B: the pin makes A 2, the
    // edit makes A 1 and B 1, and releasing the pin leaves A at 0.
    MacCodeLineAddRefs(doc, pin->bytes);
    if (!edit(*work)) {
        MacCodeLineReleaseRefs(doc, pin->bytes);
        return MacAmend::kCancelled;
    }
    // The new record goes in front of the old one, which moves to line + 1 and is deleted there.
    // The old line is thus still present if the insertion is refused.
    if (InsertRecord(doc, line, work->bytes) < 0) {
        // The old line stays; the pin stands for its counts again.
        MacCodeLineReleaseRefs(doc, work->bytes);
        MacEditReport(doc, kTextCannotInsert);
        return MacAmend::kRefused;
    }
    MacDocDeleteLine(doc, line + 1);
    MacCodeLineReleaseRefs(doc, pin->bytes);
    doc.modified = true;
    return MacAmend::kDone;
}

// Labels and the current line are left to the caller; MacBlockDeleteLines adjusts both.
int MacEditDeleteLine(MacroDocument& doc, int line) {
    if (line < 0 || static_cast<size_t>(line) >= doc.line_count()) return 0;
    // Needs the record's bytes, so it has to run before the line is deleted.
    MacCodeLineReleaseRefs(doc, MacDocLockLine(doc, line));
    if (!MacDocDeleteLine(doc, line)) {
        MacEditReport(doc, kTextCannotDelete);
        return 0;
    }
    doc.modified = true;
    return 1;
}

// The ids are copied as they are, so the document's tables must already hold the source's entries
// under the same ids, as MacBlockCopy arranges.
int MacEditInsertCopy(MacroDocument& doc, int line, const MacroDocument& source, int sourceLine) {
    const uint8_t* record = MacDocLockLine(source, sourceLine);
    if (!record || InsertRecord(doc, line, record) < 0) {
        MacEditReport(doc, kTextCannotInsert);
        return 0;
    }
    MacCodeLineAddRefs(doc, MacDocLockLine(doc, line));
    doc.modified = true;
    return 1;
}

int MacEditInsertTranslated(MacroDocument& doc, int line, const MacroDocument& source, int sourceLine,
                            const MacroMergeTables& translation) {
    // The ids are rewritten in a private copy, as the source is const. No references are added
    // here, unlike in MacEditInsertCopy; MacBlockPaste merges the tables beforehand.
    std::unique_ptr<MacWorkLine> work(new (std::nothrow) MacWorkLine);
    if (!work || !MacDocCopyLine(source, sourceLine, work->bytes) || !MacCodeLineRemapIds(translation, work->bytes) ||
        InsertRecord(doc, line, work->bytes) < 0) {
        MacEditReport(doc, kTextCannotInsert);
        return 0;
    }
    doc.modified = true;
    return 1;
}

// ---------------------------------------------------------------- builders

void MacBuildComment(MacWorkLine& work, const std::string& text) {
    // Longer text is cut without notice. The length set below includes the NUL, so an empty
    // comment has a body of one byte.
    const size_t n = std::min(text.size(), kMacCommentMax);
    std::memcpy(work.body(), text.data(), n);
    work.body()[n] = 0;
    work.set(mcode::kComment, n + 1);
}

void MacBuildBare(MacWorkLine& work, uint16_t code) { work.set(code, 0); }

void MacBuildBranch(MacWorkLine& work) {
    uint8_t* b = work.body();
    codec::put<MacroBranch::Action>(b, mcode::kGoto);
    codec::put<MacroBranch::Kind>(b, mcode::kNoCondition);
    // Label 0 names none, so a fresh branch has no reference to count.
    codec::put<MacroBranch::Label>(b, 0);
    work.set(mcode::kBranch, MacroBranch::kHead);
}

void MacBuildCalculation(MacWorkLine& work) {
    MacCodeEmptyExpr(work.body());
    work.set(mcode::kExpression, MacroExpression::kEmptySize);
}

// Accepts an expression whose first item after the opening one is a function; what follows that
// function is not examined. The parts point into the body and are valid only while it stays
// unchanged.
bool MacReadCall(const uint8_t* body, const uint8_t* end, MacCallParts* out) {
    const size_t size = MacCodeExprSize(body, end);
    constexpr size_t kItem = MacroExpression::kEmptySize - 2;   // result and opening item
    // The size test comes first and covers the function head plus the closing item, so the fixed
    // fields read below lie inside the expression.
    if (size == 0 || size < kItem + Item::kFunctionHead + 2 || body[kItem + 1] != mcode::kItemFunction) return false;
    const uint8_t* item = body + kItem;
    out->result = codec::get_i16(body, 0);
    out->key = static_cast<uint16_t>(codec::get<MacroFunctionRef::Key>(item + Item::Function::offset));
    out->moduleRef = static_cast<int16_t>(codec::get<MacroFunctionRef::ModuleRef>(item + Item::Function::offset));
    out->count = static_cast<uint16_t>(codec::get<Item::ArgCount>(item));
    out->arguments = item + Item::kFunctionHead;
    out->end = body + size;
    return true;
}

// Arguments differ in length and have no index, so each lookup walks from the first one. An index
// outside the call, or an argument that cannot be measured, gives null and size 0.
const uint8_t* MacCallArgument(const MacCallParts& call, int i, uint16_t* size) {
    const uint8_t* p = call.arguments;
    for (int k = 0; k < call.count; ++k) {
        const uint16_t n = MacCodeExprSize(p, call.end);
        if (n == 0) break;
        if (k == i) {
            *size = n;
            return p;
        }
        p += n;
    }
    *size = 0;
    return nullptr;
}

// Gives one buffer per parameter, whatever the call holds: with 3 parameters and 2 arguments the
// third buffer is the empty expression, and surplus arguments are ignored. On false the output may
// be partly filled.
bool MacCallArgBuffers(const MacWorkLine& work, int params, std::vector<MacExprBuffer>* out) {
    MacCallParts call;
    if (!MacReadCall(work.body(), work.body() + work.length(), &call)) return false;
    out->assign(static_cast<size_t>(std::max(params, 0)), MacExprBuffer{});
    for (int i = 0; i < params; ++i) {
        uint16_t n = 0;
        const uint8_t* arg = i < call.count ? MacCallArgument(call, i, &n) : nullptr;
        if (arg && n > kMacExprMax) return false;
        if (arg) std::memcpy((*out)[static_cast<size_t>(i)].data(), arg, n);
        else MacCodeEmptyExpr((*out)[static_cast<size_t>(i)].data());
    }
    return true;
}

namespace {

// Writes the argument expressions and the closing item behind `at` in the
// work line; the body length follows. False when they do not fit.
bool FinishCall(MacWorkLine& work, uint8_t* at, const uint8_t* const* arguments, int count) {
    uint8_t* const end = work.end();
    for (int i = 0; i < count; ++i) {
        const uint16_t n = MacCodeExprSize(arguments[i], arguments[i] + kMacExprMax);
        // The extra two bytes keep room for the closing item behind each argument.
        if (n == 0 || end - at < n + 2) return false;
        std::memmove(at, arguments[i], n);
        at += n;
    }
    // Still needed for a call without arguments, where the loop tests nothing.
    if (end - at < 2) return false;
    at[0] = mcode::kClose;
    at[1] = mcode::kItemNone;
    at += 2;
    // The length is set only once everything fits, so a failed call keeps the previous one.
    work.set(mcode::kExpression, static_cast<size_t>(at - work.body()));
    return true;
}

}  // namespace

// Only the module's reference is handled here; those of the result and the arguments remain the
// caller's concern.
int MacBuildCall(MacroDocument& doc, MacWorkLine& work, int16_t result, uint16_t key, uint16_t module,
                 const uint8_t* const* arguments, int count) {
    uint8_t* b = work.body();
    codec::put_i16(b, 0, result);
    b[2] = mcode::kOpen;
    b[3] = mcode::kItemNone;
    uint8_t* item = b + 4;
    item[0] = mcode::kFirst;
    item[1] = mcode::kItemFunction;
    codec::put<MacroFunctionRef::Key>(item + Item::Function::offset, key);
    codec::put<Item::ArgCount>(item, static_cast<uint16_t>(count));
    const int16_t moduleRef = MacRefAddModule(doc, module, 1);
    if (moduleRef == 0) return 0;
    codec::put<MacroFunctionRef::ModuleRef>(item + Item::Function::offset, static_cast<uint16_t>(moduleRef));
    if (!FinishCall(work, item + Item::kFunctionHead, arguments, count)) {
        // Gives back the reference just added, since no finished call carries it.
        MacRefReleaseModule(doc, moduleRef);
        return 0;
    }
    return 1;
}

// The function's key and module reference stay in place, so the module's count does not change.
// The arguments should be separate copies, such as those from MacCallArgBuffers, because writing
// starts over the old ones.
int MacRebuildCall(MacroDocument& doc, MacWorkLine& work, int16_t result, const uint8_t* const* arguments,
                   int count) {
    MacCallParts call;
    if (!MacReadCall(work.body(), work.body() + work.length(), &call)) return 0;
    // The arguments beyond the new count go with their references.
    for (int i = count; i < call.count; ++i) {
        uint16_t n = 0;
        const uint8_t* arg = MacCallArgument(call, i, &n);
        if (arg) MacCodeExprReleaseRefs(doc, const_cast<uint8_t*>(arg), arg + n);
    }
    uint8_t* item = work.body() + 4;
    codec::put_i16(work.body(), 0, result);
    codec::put<Item::ArgCount>(item, static_cast<uint16_t>(count));
    return FinishCall(work, item + Item::kFunctionHead, arguments, count) ? 1 : 0;
}

// ---------------------------------------------------------------- labels

int MacLabelNameRefusal(const MacroDocument& doc, int16_t id, const std::string& name) {
    // The result is the id of the text that explains the refusal, or 0 when the name is
    // acceptable.
    if (name.empty()) return kTextLabelBlank;
    if (MacLabelNameTaken(doc, id, name)) return kTextLabelTaken;
    return 0;
}

// The name is not checked here; MacLabelNameRefusal does that.
int16_t MacLabelPlaceAt(MacroDocument& doc, int line, const std::string& name) {
    const int16_t id = MacLabelAdd(doc, {static_cast<int16_t>(line), name});
    if (id) doc.modified = true;
    return id;
}

int MacLabelRenameTo(MacroDocument& doc, int16_t id, const std::string& name) {
    MacDescriptor d;
    // Setting a label replaces line and name together, so its present line is read first and
    // passed back.
    if (!MacLabelDescriptor(doc, id, &d) || !MacLabelSet(doc, id, {d.type_or_line, name})) return 0;
    doc.repaint_all = true;
    doc.modified = true;
    return 1;
}

// Three results: 0 for an unknown id, -1 when the label is still referenced and therefore kept, 1
// when removed.
int MacLabelRemoveId(MacroDocument& doc, int16_t id) {
    if (!MacLabelDescriptor(doc, id, nullptr)) return 0;
    if (MacLabelIsReferenced(doc, id)) return -1;
    MacLabelDelete(doc, id);
    doc.modified = true;
    return 1;
}

int MacLabelStep(MacroDocument& doc, int16_t id, int step) {
    MacDescriptor d;
    if (!MacLabelDescriptor(doc, id, &d)) return 0;
    const int to = d.type_or_line + step;
    if (step < 0 && doc.current_line == 0) return 0;
    // A target equal to the line count is allowed, which puts the label behind the last line: with
    // 5 lines, 5 passes and 6 is refused.
    if (step > 0 && to > static_cast<int>(doc.line_count())) return 0;
    MacLabelSet(doc, id, {static_cast<int16_t>(to), d.name});
    // Moves by the same step as the label, so the distance between them stays the same.
    doc.current_line = static_cast<int16_t>(doc.current_line + step);
    doc.modified = true;
    return 1;
}

}  // namespace zmacro
