// The import and export drivers in the program: loading, starting and
// keeping a driver, and the menu, macro and execute-string forms of Import
// and Export.
#include "contact/records/impexphost.h"

#include <algorithm>
#include <iterator>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/records/impexpres.h"
#include "contact/records/logic/impexphost.h"
#include "platform/cvnfile.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using P = zie::ImpExpParams;
using Block = std::array<uint8_t, P::kSize>;
// Macro answers: 1 for a missing argument or a refused import text, 2 when the right, the card's
// header or the driver is lacking, 4 when the driver's entry returned 0.
constexpr uint16_t kBadCall = 1, kFailed = 2, kDeclined = 4;
constexpr int kImportStep = 102, kExportStep = 103;

template <class F>
F Entry(HMODULE module, LPCSTR name) {
    // The name may also be an ordinal made with MAKEINTRESOURCEA. A missing entry gives a null
    // pointer, which callers test before calling.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Rights word 0: bit 6 import, bit 7 export; tested whichever way the
// command came.
bool MayRun(uint16_t direction) { return HasRight(Program().rights, 0, direction == zie::kImports ? 6 : 7); }

// A library that loads but does not report the direction also counts as kNotFound; kDeclined means
// that the entry returned 0.
enum class Outcome { kNotFound, kDeclined, kTookOver };

// Loads the driver and calls its entry for the direction; a driver that took
// over is kept with the macro call it holds (0: none).
Outcome Start(HWND frame, const std::string& name, uint8_t* block, uint16_t direction, uint16_t call) {
    HMODULE driver = ImpExpLoadDriver(name);
    if (!driver) return Outcome::kNotFound;
    std::string description;
    uint16_t bits = 0;
    // ImpExpCallEntry makes the same test, but its 0 would be read as kDeclined; testing here
    // first keeps the two outcomes apart.
    if (!ImpExpDriverInfo(driver, &description, &bits) || !(bits & direction)) {
        FreeLibrary(driver);
        return Outcome::kNotFound;
    }
    if (!ImpExpCallEntry(driver, frame, block, direction)) {
        // Every outcome but kTookOver releases the library here, which balances the load above.
        FreeLibrary(driver);
        return Outcome::kDeclined;
    }
    ContactProgram::Loaded kept{driver, false};
    // Stays 0 for menu and execute-string starts; ImpExpAnswerDriverCall passes such entries over.
    kept.call = call;
    Program().loaded.push_back(kept);
    return Outcome::kTookOver;
}

void RunMenu(HWND frame, HWND card, uint16_t direction) {
    // The right is tested before the dialog appears, so a user without it is not asked to choose a
    // driver.
    if (!MayRun(direction) || !CardIsCardWindow(card)) return;
    const bool import = direction == zie::kImports;
    // A read-only card stops an import before the driver choice; an export goes on.
    if (import && CardWord(card, kSlotReadOnly)) return;
    std::string name;
    if (!ImpExpChooseDriver(frame, TextLoad(import ? IDS_IE_IMPORT_TITLE : IDS_IE_EXPORT_TITLE), &name, direction))
        return;
    Block block{};
    // Filled after the choice, not before: the card's window is checked again and its header read
    // as it is once the dialog has closed.
    if (!ImpExpFillParams(card, block.data())) return;
    // Only the menu's import sets these marks; the macro and execute-string forms supply the texts
    // themselves.
    if (import) ImpExpSetAskMarks(block.data());
    Start(frame, name, block.data(), direction, 0);
}

bool RunCommand(HWND frame, HWND card, const std::string& driver, const std::string& text1,
                const std::string& text2, const std::string* keyword, const std::string* definition) {
    // A keyword pointer selects import, and the definition is then dereferenced without a test of
    // its own, so callers pass both or neither.
    const uint16_t direction = keyword ? zie::kImports : zie::kExports;
    if (!MayRun(direction)) return false;
    Block block{};
    if (!ImpExpFillParams(card, block.data())) return false;
    // Refused texts, such as a definition of 145 characters, end the command before any driver is
    // loaded.
    if (keyword && !ImpExpSetImportTexts(block.data(), *keyword, *definition)) return false;
    ImpExpSetTexts(block.data(), text1, text2);
    // Not found and declined both come out as false; only the macro form tells them apart.
    return Start(frame, driver, block.data(), direction, 0) == Outcome::kTookOver;
}

MacroAnswer Answer(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

// 1204 "sssss": driver, two texts, keyword, definition; 1205 "sss". A
// driver that took over answers through its topic, or with 2 when it is
// freed first.
template <uint16_t Direction>
MacroAnswer MacroRun(const MacroCall& call) {
    const bool import = Direction == zie::kImports;
    if (!MayRun(Direction)) return Answer(kFailed);
    Block block{};
    if (!ImpExpFillParams(call.card, block.data())) return Answer(kFailed);
    // Import needs arguments 0 to 4 and export 0 to 2; one missing gives code 1 before a driver is
    // loaded.
    const size_t count = import ? 5 : 3;
    for (size_t i = 0; i < count; ++i)
        if (!call.Has(i)) return Answer(kBadCall);
    if (import && !ImpExpSetImportTexts(block.data(), call.Text(3, ""), call.Text(4, ""))) return Answer(kBadCall);
    ImpExpSetTexts(block.data(), call.Text(1, ""), call.Text(2, ""));
    // The id of the current call goes with the driver, so that an answer arriving later can be
    // matched to the macro that waits for it.
    switch (Start(call.frame, call.Text(0, ""), block.data(), Direction, MacroCallId())) {
    case Outcome::kNotFound: return Answer(kFailed);
    case Outcome::kDeclined: return Answer(kDeclined);
    case Outcome::kTookOver: break;
    }
    MacroAnswer later;
    // No code is given now; MacroAnswerLater delivers it for the stored call id.
    later.later = true;
    return later;
}

// Texts arrive up to 145 characters, so that a definition longer than its
// 144 is seen and refused; the others are cut to their slots.
constexpr int kTextLimit = P::Definition::width;
constexpr CardMacroFunction kFunctions[] = {
    {1204, "MacroImport", "sssss", kTextLimit, MacroRun<zie::kImports>},
    {1205, "MacroExport", "sss", kTextLimit, MacroRun<zie::kExports>},
};

}  // namespace

std::string ImpExpProgramFolder() {
    char folder[MAX_PATH] = "";
    // Callers append a file name directly, so they must test for the empty result first; a bare
    // name would be looked up elsewhere than in the program directory.
    if (!GETCVNPROGRAMPATH(folder, sizeof folder) || !FIXPATH(folder, sizeof folder)) return {};
    return folder;
}

HMODULE ImpExpLoadDriver(const std::string& name) {
    // The name can come from a macro or an execute string and becomes part of a path, so it is
    // checked before anything is built from it.
    if (!ImpExpDriverNameValid(name)) return nullptr;
    const std::string folder = ImpExpProgramFolder();
    if (folder.empty()) return nullptr;
    const std::string path = folder + name + ".dll";
    if (!FILEEXISTS(path.c_str())) return nullptr;
    // With this flag and a full path, the libraries a driver depends on are searched for in the
    // driver's own folder first.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool ImpExpDriverInfo(HMODULE driver, std::string* description, uint16_t* bits) {
    auto info = Entry<zie::InfoProc>(driver, zie::kInfoEntry);
    // Neither output is written in this case, so callers set their values beforehand.
    if (!info) return false;
    char text[zie::kDescriptionSize] = "";
    *bits = static_cast<uint16_t>(info(text));
    // The driver writes into a fixed buffer; ending it here bounds the text even when the driver
    // filled the last byte.
    text[sizeof text - 1] = 0;
    *description = text;
    return true;
}

bool ImpExpFillParams(HWND card, uint8_t* block) {
    if (!CardIsCardWindow(card)) return false;
    const cvndb::DbHeader* header = CardLockHeader(card);
    if (!header) return false;
    ImpExpFillFromHeader(*header, block);
    // The header stays locked only while its values are copied, so no dialog or driver runs under
    // the lock. A failed lock returned above and needs no unlock.
    CardUnlockHeader(card);
    return true;
}

UINT ImpExpCallEntry(HMODULE driver, HWND owner, uint8_t* block, uint16_t direction) {
    std::string description;
    uint16_t bits = 0;
    if (!ImpExpDriverInfo(driver, &description, &bits) || !(bits & direction)) return 0;
    auto entry = Entry<zie::EntryProc>(driver, MAKEINTRESOURCEA(direction == zie::kImports ? zie::kOrdImport
                                                                                          : zie::kOrdExport));
    // Only the low 16 bits are the result: 0x10000 counts as 0, declined, and 0x10001 as 1.
    return entry ? entry(driver, owner, block) & 0xFFFF : 0;
}

void ImpExpImportMenu(HWND frame, HWND card) { RunMenu(frame, card, zie::kImports); }
void ImpExpExportMenu(HWND frame, HWND card) { RunMenu(frame, card, zie::kExports); }

bool ImpExpImport(HWND frame, HWND card, const std::string& driver, const std::string& text1,
                  const std::string& text2, const std::string& keyword, const std::string& definition) {
    return RunCommand(frame, card, driver, text1, text2, &keyword, &definition);
}

bool ImpExpExport(HWND frame, HWND card, const std::string& driver, const std::string& text1,
                  const std::string& text2) {
    return RunCommand(frame, card, driver, text1, text2, nullptr, nullptr);
}

const CardMacroFunction* FindImpExpMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

// The texts are the driver, two texts, the keyword and the definition; export leaves the last two
// unread. False means that the step ran and failed, no value that it belongs elsewhere.
std::optional<bool> ImpExpRunCommandStep(int step, HWND frame, HWND card, const std::array<std::string, 5>& t) {
    if (step == kImportStep) return ImpExpImport(frame, card, t[0], t[1], t[2], t[3], t[4]);
    if (step == kExportStep) return ImpExpExport(frame, card, t[0], t[1], t[2]);
    return std::nullopt;
}

bool ImpExpAnswerDriverCall(HMODULE driver, uint16_t code) {
    for (ContactProgram::Loaded& l : Program().loaded) {
        // One library can be listed more than once, since loading it again gives the same handle;
        // entries that hold no call are passed over until one does.
        if (l.module != driver || !l.call) continue;
        MacroAnswerLater(l.call, code);
        // Clearing the id is what keeps a call from being answered twice: a second attempt finds
        // no call and returns false.
        l.call = 0;
        return true;
    }
    return false;
}

bool ImpExpAnswerWaitingCall(uint16_t code) {
    // An id of 0 means no call, and entries without one also hold 0, so the loop tests it before
    // comparing.
    const uint16_t waiting = MacroCallId();
    for (const ContactProgram::Loaded& l : Program().loaded)
        if (waiting && l.call == waiting) return ImpExpAnswerDriverCall(l.module, code);
    return false;
}

}  // namespace contact
