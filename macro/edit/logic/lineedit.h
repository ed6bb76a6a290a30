// Line editing on a macro document, without windows: putting a built line
// in at the current line, replacing a line that was amended, deleting a
// line with its references, copying lines between documents, and the
// label rules of the Label menu.
//
// References. A line's references are counted while it is in the code
// store. A line being built or amended lives in a work buffer of
// kMacLineBuffer bytes whose references the statement dialogs count as
// they change it; the work buffer's counts then go into the store with it.
// An amend pins the old line's references first (one more reference on
// everything it names), so that no entry it names can disappear while the
// dialogs run: a cancelled or refused amend then finds every id of the
// old line still valid.
//
// Failures: a refused insert shows text 6001, a refused delete 6002, both
// through the document's error box (MacroEnv::show).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "macro/engine/code.h"
#include "macro/engine/document.h"
#include "macro/engine/reftables.h"

namespace zmacro {

// An expression the statement dialogs edit: at most 256 bytes.
constexpr size_t kMacExprMax = 256;
using MacExprBuffer = std::array<uint8_t, kMacExprMax>;

// String ids of the editor's texts.
enum MacEditTextId : int {
    kTextNoDialog = 146,
    kTextCannotInsert = 6001,
    kTextCannotDelete = 6002,
    kTextLabelPlace = 6080,
    kTextLabelRename = 6081,
    kTextLabelName = 6082,
    kTextLabelBlank = 6083,
    kTextLabelTaken = 6084,
    kTextLabelRemove = 6085,
    kTextLabelReferenced = 6086,
    kTextLabelAskRemove = 6087,
};

// A line while it is built: the 4-byte head and up to kMacMaxBody bytes.
struct MacWorkLine {
    uint8_t bytes[kMacLineBuffer] = {};

    uint16_t code() const { return static_cast<uint16_t>(codec::get<MacroLine::Code>(bytes)); }
    uint16_t length() const { return static_cast<uint16_t>(codec::get<MacroLine::Length>(bytes)); }
    uint8_t* body() { return bytes + MacroLine::kHead; }
    const uint8_t* body() const { return bytes + MacroLine::kHead; }
    uint8_t* end() { return body() + kMacMaxBody; }
    void set(uint16_t code, size_t length) {
        codec::put<MacroLine::Code>(bytes, code);
        codec::put<MacroLine::Length>(bytes, static_cast<uint16_t>(length));
    }
};

// Shows the text of a string id through the document's error box.
void MacEditReport(const MacroDocument& doc, int textId);

// Puts the finished line in at `line`: the labels at or after it move down
// one line, a current line at or after it advances (so the cursor stays on
// the line it was on) and the document is modified. When the store refuses
// it, the references the line holds are released, text 6001 shows and the
// answer is 0.
int MacEditPutLine(MacroDocument& doc, int line, const MacWorkLine& work);

// How an amend ended.
enum class MacAmend { kNothing, kCancelled, kDone, kRefused };

// Amends line `line`: pins its references, copies it into a work line and
// lets `edit` change that (true when confirmed, the work line then holds the
// rebuilt line and its counts). Confirmed: the rebuilt line goes in before
// the old one comes out, so a refused insert keeps the old line with its
// counts and shows 6001. kNothing for the position after the last line.
MacAmend MacEditAmend(MacroDocument& doc, int line, const std::function<bool(MacWorkLine&)>& edit);

// Deletes a line with its references (block delete): 0 for a line at or
// beyond the line count; the document is modified on success.
int MacEditDeleteLine(MacroDocument& doc, int line);
// Inserts a copy of a line of another document and adds one reference for
// every id it names (the ids are the target's: a block copy gave the
// target copies of the source's tables). 0 and 6001 when refused.
int MacEditInsertCopy(MacroDocument& doc, int line, const MacroDocument& source, int sourceLine);
// Inserts a copy whose ids are translated through a merge's tables; no
// reference is added (the merge added the source's counts). 0 and 6001.
int MacEditInsertTranslated(MacroDocument& doc, int line, const MacroDocument& source, int sourceLine,
                            const MacroMergeTables& translation);

// ---------------------------------------------------------------- builders

// A comment line: code '!', the text (at most kMacCommentMax characters)
// and its NUL.
void MacBuildComment(MacWorkLine& work, const std::string& text);
// A line without a body (End, Return, Stop, Pause, blank).
void MacBuildBare(MacWorkLine& work, uint16_t code);
// A branch line before its dialog: Goto, no condition, no label.
void MacBuildBranch(MacWorkLine& work);
// A calculation before its dialog: the empty expression.
void MacBuildCalculation(MacWorkLine& work);

// The pieces of a function line's body: result variable, then the call item
// with its function, module reference and argument expressions.
struct MacCallParts {
    int16_t result = 0;
    uint16_t key = 0;
    int16_t moduleRef = 0;
    uint16_t count = 0;            // arguments the line holds
    const uint8_t* arguments = nullptr;   // the first one
    const uint8_t* end = nullptr;
};
// Reads a function line's body; false when it is no function line.
bool MacReadCall(const uint8_t* body, const uint8_t* end, MacCallParts* out);
// The size of argument i (arguments one after another), 0 when absent.
const uint8_t* MacCallArgument(const MacCallParts& call, int i, uint16_t* size);

// The argument buffers of an amended function line with `params`
// parameters: argument i of the line for every i below both counts, the
// empty expression for the others. False when an argument passes 256 bytes.
bool MacCallArgBuffers(const MacWorkLine& work, int params, std::vector<MacExprBuffer>* out);

// A function line: result, the call of (key, module) with a new reference to
// the module, `arguments` expressions (each at most 256 bytes). 0 when the
// module reference cannot be added.
int MacBuildCall(MacroDocument& doc, MacWorkLine& work, int16_t result, uint16_t key, uint16_t module,
                 const uint8_t* const* arguments, int count);
// Rewrites an amended function line from its argument count on with the
// buffers' expressions; the references of the arguments the line had beyond
// `count` are released (they are dropped). The function and its module
// reference stay.
int MacRebuildCall(MacroDocument& doc, MacWorkLine& work, int16_t result, const uint8_t* const* arguments,
                   int count);

// ---------------------------------------------------------------- labels

// 0 when label `id` (0 for a new one) may take the name, else the text id
// of the refusal: 6083 blank, 6084 another label has it (exact comparison).
int MacLabelNameRefusal(const MacroDocument& doc, int16_t id, const std::string& name);
// Places a new label on `line` (it becomes the cached label); its id, 0 when
// the table refuses it. The document is modified: the file keeps labels.
int16_t MacLabelPlaceAt(MacroDocument& doc, int line, const std::string& name);
// Renames a label: every line that names it is repainted (repaint-all flag);
// the document is modified.
int MacLabelRenameTo(MacroDocument& doc, int16_t id, const std::string& name);
// Removes an unreferenced label: 1, -1 when it is still referenced, 0 when
// there is none. The document is modified.
int MacLabelRemoveId(MacroDocument& doc, int16_t id);
// Moves the label of the current line one line up (-1) or down (+1) with the
// current line: 1, 0 when the move is impossible (the caller beeps).
int MacLabelStep(MacroDocument& doc, int16_t id, int step);

}  // namespace zmacro
