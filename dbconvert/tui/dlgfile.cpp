// The dialog file's loader; see dbconvert/tui/dlgfile.h.
#include "dbconvert/tui/dlgfile.h"

#include <algorithm>
#include <cstring>

#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/tui.h"

namespace tui {

namespace {

using L = DlgFileLayout;

// Nested dialogs inside nested dialogs: a file is not trusted further.
constexpr int kNestingMax = 8;
// Decoder::Data refuses a list box whose stored width is larger than this, so the limit follows
// the size of the fetch buffer if that constant changes.
constexpr uint16_t kListWidthMax = kFetchBufferSize;

// Reads one module's records into the engine's own.
class Decoder {
public:
    // The texts are copied out of the block while decoding and nothing kept in the module points
    // into it, so the caller may free the block once Module has returned.
    Decoder(const uint8_t* block, size_t size, DlgModule& module) : r_(block, size), m_(module) {}

    // Dialogs are read in file order and the first bad one ends the work. The module may then be
    // half filled; DlgDecodeModule clears it.
    bool Module(int dialogCount) {
        for (int i = 0; i < dialogCount; ++i)
            if (!DialogBlock()) return false;
        return r_.ok();
    }

private:
    template <class T>
    T* Keep() {
        // The record goes on the heap and the module's owned list holds it as shared_ptr<void>,
        // which still destroys it as its real type. The raw pointer handed out stays good while
        // that list grows, and dies with the module. Fields the file does not supply keep the
        // values of a value-initialised record.
        auto p = std::make_shared<T>();
        m_.owned.push_back(p);
        return p.get();
    }

    // A NUL-terminated text of at most width bytes (all that is left when 0).
    bool Name(size_t width, std::string& out) {
        // The whole fixed-width field must be there before strnlen looks at it.
        if (!r_.need(width)) return false;
        const auto* p = reinterpret_cast<const char*>(r_.here());
        const size_t n = strnlen(p, width);
        // No NUL within the field: of 32 bytes, at most 31 can be the name.
        if (n == width) return false;
        out.assign(p, n);
        // The step is the full width, not the text's length, since the bytes after the NUL belong
        // to the field too.
        return r_.skip(width);
    }

    // A NUL-terminated text of the block, kept; null when it runs past.
    char* Text() {
        const auto* p = reinterpret_cast<const char*>(r_.here());
        const size_t n = strnlen(p, r_.remaining());
        // Reaching the end without a NUL, or having no bytes left, marks the reader as failed, so
        // callers that ignore the null still fail at their next check of ok().
        if (n == r_.remaining()) {
            r_.fail();
            return nullptr;
        }
        // The characters may be stored inside the string object itself, so the object must not
        // move after data() is taken; Keep gives it a fixed place on the heap.
        auto* s = Keep<std::string>();
        s->assign(p, n);
        r_.skip(n + 1);
        return s->data();
    }

    // Reads one named dialog: the head, the element names, then the dialog record with its
    // elements and their data. It joins the module's list only after the last check has passed.
    bool DialogBlock() {
        DlgModule::Dialog d;
        if (!Name(L::DialogHead::Name::width, d.name)) return false;
        const uint16_t rest = r_.u16();
        r_.skip(2);
        const uint16_t names = r_.u16();
        // The stored size counts from here, after the 38-byte head. One element name and one
        // element with the text "OK" make 34 + 26 + 24 + 3 = 87.
        const size_t start = r_.pos();
        if (!r_.ok() || rest > r_.remaining()) return false;
        for (uint16_t i = 0; i < names; ++i) {
            DlgModule::ElementName e;
            if (!Name(L::ElementName::Name::width, e.name)) return false;
            e.index = r_.u16();
            d.elementNames.push_back(std::move(e));
        }
        d.dialog = Keep<TuiDialog>();
        if (!Dialog(*d.dialog, 0)) return false;
        // The indexes can be checked only now, as the element count comes after the names in the
        // block. DlgGetElementData relies on this check and uses them unchecked.
        for (const DlgModule::ElementName& e : d.elementNames)
            if (e.index >= d.dialog->elementCount) return false;
        // Reading less than the stored size is refused as well as reading more, so the next dialog
        // starts exactly where this one says it ends.
        if (r_.pos() - start != rest) return false;
        m_.dialogs.push_back(std::move(d));
        return true;
    }

    // Decodes a dialog record, its element records and their data; called for a named dialog with
    // depth 0 and again through Data for a nested one.
    bool Dialog(TuiDialog& d, int depth) {
        // Depths 0 to 8 pass, so a named dialog can hold eight levels below it. The limit bounds
        // the recursion between Dialog and Data.
        if (depth > kNestingMax) return false;
        r_.skip(4);
        d.savedScreen = nullptr;
        d.row = r_.i16();
        d.col = r_.i16();
        d.height = r_.u16();
        d.width = r_.u16();
        // The file holds a set number in place of a pointer; it is turned into the address of one
        // of the engine's two colour sets.
        const uint32_t colours = r_.u32();
        if (colours > 1) return false;
        d.colours = colours == 0 ? kDialogColours1 : kDialogColours2;
        d.boxStyle = r_.u16();
        d.elementCount = r_.u16();
        d.focus = r_.u16();
        r_.skip(4);
        // The count is held against the bytes left before memory is taken for it: 100 elements
        // need 2,400 bytes.
        if (!r_.ok() || static_cast<size_t>(d.elementCount) * L::Element::kSize > r_.remaining()) return false;
        auto* elements = Keep<std::vector<TuiElement>>();
        // Sized once and not changed afterwards, because d.elements points at this storage.
        elements->resize(d.elementCount);
        // The data does not sit beside its element but after the last element record, so the first
        // pass only notes which elements have some and the second pass reads it in the same order.
        std::vector<bool> hasData(d.elementCount);
        for (uint16_t i = 0; i < d.elementCount; ++i) {
            TuiElement& e = (*elements)[i];
            e.row = r_.i16();
            e.col = r_.i16();
            e.enabled = r_.u16();
            e.hotKey = r_.u16();
            e.exitCode = r_.i16();
            e.kind = r_.u16();
            hasData[i] = r_.u32() != 0;
            e.data = nullptr;
            e.up = r_.i16();
            e.down = r_.i16();
            e.left = r_.i16();
            e.right = r_.i16();
            // Rejected before any data is read, since the kind decides how many bytes Data takes.
            if (e.kind >= kKindCount) return false;
        }
        d.elements = elements->data();
        for (uint16_t i = 0; i < d.elementCount; ++i)
            if (hasData[i] && !Data((*elements)[i], depth)) return false;
        return r_.ok();
    }

    // A pointer field: whether something follows.
    bool Follows() { return r_.u32() != 0; }

    // Reads what belongs to one element and hangs it on e.data. The order of reads within a case
    // is the file's layout, so moving, adding or dropping one shifts everything after it.
    bool Data(TuiElement& e, int depth) {
        switch (e.kind) {
            case KindHotText:
            case KindButton:
            case KindDefaultButton:
            case KindHotItem:
            case KindText: e.data = Text(); break;
            case KindCharBlock: {
                auto* b = Keep<TuiCharBlock>();
                b->rows = r_.u16();
                b->columns = r_.u16();
                if (Follows()) {
                    b->characters = Text();
                    // The text has to fill the block: 2 rows of 10 columns need at least 20
                    // characters before the NUL. A longer text is accepted.
                    if (b->characters && std::strlen(b->characters) < static_cast<size_t>(b->rows) * b->columns)
                        return false;
                }
                e.data = b;
                break;
            }
            case KindCheckBox: {
                auto* b = Keep<TuiCheckBox>();
                b->value = r_.u16();
                if (Follows()) b->label = Text();
                e.data = b;
                break;
            }
            case KindRadioGroup: {
                auto* g = Keep<TuiRadioGroup>();
                g->count = r_.u16();
                g->current = r_.u16();
                // The current option must exist: with a count of 3 it may be 0 to 2. An empty
                // group is let through whatever its current value.
                if (g->count > 0 && g->current >= g->count) return false;
                if (Follows()) {
                    // Checked before the resize, as for elements: 5 options need 40 bytes.
                    if (!r_.ok() || static_cast<size_t>(g->count) * L::kRadioOptionSize > r_.remaining()) return false;
                    auto* options = Keep<std::vector<TuiRadioOption>>();
                    options->resize(g->count);
                    // The labels follow the last option record, so a first pass collects the flags
                    // and a second reads the texts, leaving an option without a label untouched.
                    std::vector<bool> labels(g->count);
                    for (uint16_t i = 0; i < g->count; ++i) {
                        (*options)[i].selected = r_.u16();
                        (*options)[i].hotKey = r_.u16();
                        labels[i] = Follows();
                    }
                    for (uint16_t i = 0; i < g->count; ++i)
                        if (labels[i]) (*options)[i].label = Text();
                    g->options = options->data();
                }
                e.data = g;
                break;
            }
            case KindScrollBar: {
                auto* s = Keep<TuiScrollBar>();
                s->vertical = r_.u16();
                s->length = r_.u16();
                s->position = r_.u16();
                e.data = s;
                break;
            }
            case KindLine: {
                auto* l = Keep<TuiLine>();
                l->vertical = r_.u16();
                l->length = r_.u16();
                l->style = r_.u16();
                e.data = l;
                break;
            }
            case KindFrame: {
                auto* f = Keep<TuiFrame>();
                f->rows = r_.u16();
                f->columns = r_.u16();
                f->style = r_.u16();
                e.data = f;
                break;
            }
            case KindEdit: {
                auto* f = Keep<TuiEditField>();
                f->editType = r_.u16();
                f->width = r_.u16();
                f->decimals = r_.u16();
                f->cursor = r_.u16();
                f->insertMode = r_.u16();
                r_.skip(8);  // value and text: the owner's
                f->selecting = r_.u16();
                f->anchor = r_.u16();
                f->dragging = r_.u16();
                // Types above kEditFixed are refused, because the field code chooses the buffer
                // and the key handling by this number.
                if (f->editType > kEditFixed) return false;
                e.data = f;
                break;
            }
            case KindSubDialog: {
                auto* d = Keep<TuiDialog>();
                // The nested dialog is read completely, its own elements' data included, before
                // the data of the outer dialog's next element.
                if (!Dialog(*d, depth + 1)) return false;
                e.data = d;
                break;
            }
            case KindListBox:
            case KindFetchListBox: {
                auto* l = Keep<TuiListBox>();
                l->rows = r_.u16();
                l->width = r_.u16();
                l->style = r_.u16();
                l->cursor = r_.u16();
                l->top = r_.u16();
                l->count = r_.u16();
                l->scrollBar = r_.u16();
                r_.skip(4);  // items or fetch: the owner's
                if (l->width > kListWidthMax) return false;
                e.data = l;
                break;
            }
            case KindList:
            case KindMarkList: {
                auto* l = Keep<TuiList>();
                l->rows = r_.u16();
                l->width = r_.u16();
                l->style = r_.u16();
                l->cursor = r_.u16();
                l->scrollBar = r_.u16();
                // A mark list stores one 4-byte callback more than a plain list.
                r_.skip(e.kind == KindMarkList ? 16 : 12);  // the callbacks: the owner's
                e.data = l;
                break;
            }
            case KindUser: {
                auto* u = Keep<TuiUserElement>();
                u->rows = r_.u16();
                u->columns = r_.u16();
                r_.skip(8);  // draw and event: the owner's
                // Read as signed 32 bits, so a negative value stays negative where intptr_t is
                // wider.
                u->userValue = static_cast<intptr_t>(r_.i32());
                e.data = u;
                break;
            }
            case KindTextEditor: {
                auto* t = Keep<TuiTextEditor>();
                t->rows = r_.u16();
                t->columns = r_.u16();
                t->boxStyle = r_.u16();
                t->capacity = r_.u16();
                r_.skip(12);  // text, top, cursor: the owner's text
                t->cursorCol = r_.u16();
                t->cursorLine = r_.u16();
                t->insertMode = r_.u16();
                t->length = r_.u16();
                t->selecting = r_.u16();
                t->dragging = r_.u16();
                r_.skip(12);  // anchor, cut buffer, its length and flag: made when the dialog opens
                e.data = t;
                break;
            }
            default: return false;
        }
        // Data stays null here when a text ran past the block, so a kind that promised data cannot
        // pass without it.
        return r_.ok() && e.data != nullptr;
    }

    codec::Reader r_;
    // The module being filled, held by reference: it must outlive the decoder.
    DlgModule& m_;
};

// Cuts the spec at its first dot: "MAIN.X" gives "MAIN". Without a dot the whole spec is the name,
// and null gives an empty name.
std::string ModuleName(const char* spec) {
    std::string s = spec ? spec : "";
    const size_t dot = s.find('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// Creates the state on first use, so the callers need no separate start-up step.
DlgFileLibrary& Library(Tui& tui) {
    if (!tui.dialogFile) tui.dialogFile = std::make_unique<DlgFileLibrary>();
    return *tui.dialogFile;
}

void Invalid(Tui& tui) { DlgErrorBox(tui, "Invalid dialog file"); }

// The slot of a module by binary search over the directory as it stands.
DlgFileLibrary::Slot* Find(DlgFileLibrary& lib, const std::string& name) {
    // The range is [lo, hi). The search depends on the slots keeping the directory's byte order,
    // which is also how strcmp compares; with 5 slots it looks at index 2 first.
    size_t lo = 0, hi = lib.slots.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int cmp = std::strcmp(lib.slots[mid].name.c_str(), name.c_str());
        if (cmp == 0) return &lib.slots[mid];
        if (cmp < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

// The module's slot with the directory read; null after its message.
DlgFileLibrary::Slot* FindModule(Tui& tui, const char* moduleSpec) {
    DlgFileLibrary& lib = Library(tui);
    // The table outlives DlgFileClose, so a closed file is not opened again just to look up a
    // name.
    if (!lib.haveTable && !DlgFileOpen(tui)) return nullptr;
    const std::string name = ModuleName(moduleSpec);
    DlgFileLibrary::Slot* slot = Find(lib, name);
    if (!slot) DlgErrorBox(tui, "Dialog module %s not found.", name.c_str());
    return slot;
}

// The slot of the module of that name, loaded; null after its message.
// Opening the file again reads its directory afresh: the slot is looked up
// after that, and the name is a copy, since the caller's may live in the
// table replaced.
DlgFileLibrary::Slot* Loaded(Tui& tui, std::string name) {
    DlgFileLibrary& lib = Library(tui);
    DlgFileLibrary::Slot* slot = Find(lib, name);
    if (slot && slot->module) return slot;
    // Only a module still to be read needs the file. DlgFileOpen replaces the slot vector, which
    // leaves the pointer found above dangling, hence the second lookup.
    if (!lib.file.is_open()) {
        if (!DlgFileOpen(tui)) return nullptr;
        slot = Find(lib, name);
    }
    if (!slot) {
        DlgErrorBox(tui, "Dialog module %s not found.", name.c_str());
        return nullptr;
    }
    if (slot->module) return slot;
    // Tested before the allocation, so a wild size in the directory does not become a request for
    // memory.
    if (slot->size > L::kModuleMax) {
        Invalid(tui);
        return nullptr;
    }
    store::PoolBlock block(tui.pool, slot->size);
    if (!block) {
        DlgHookNoMemory(tui);
        return nullptr;
    }
    // Decoded on the side and moved into the slot only when complete; after a failure the slot
    // stays unloaded and a later call tries again.
    auto module = std::make_unique<DlgModule>();
    // The data offset is 64 bits wide, so adding a 32-bit module offset cannot wrap. With 3
    // modules the data area starts at 20 + 57 = 77, and offset 100 is read from 177.
    if (!lib.file.read_at(lib.dataOffset + slot->offset, block.get(), slot->size) ||
        !DlgDecodeModule(block.get(), slot->size, slot->dialogCount, *module)) {
        Invalid(tui);
        return nullptr;
    }
    slot->module = std::move(module);
    return slot;
}

DlgModule::Dialog* FindDialog(DlgModule& m, const char* name) {
    // The first match wins when names repeat, and a null name looks for an empty one. The answer
    // points into the module and is good only while that stays loaded.
    for (DlgModule::Dialog& d : m.dialogs)
        if (d.name == (name ? name : "")) return &d;
    return nullptr;
}

}  // namespace

bool DlgDecodeModule(const uint8_t* block, size_t size, int dialogCount, DlgModule& module) {
    // Whatever the module held before is dropped first. On failure it is emptied again, so no
    // caller sees part of a block.
    module = DlgModule{};
    Decoder decoder(block, size, module);
    if (decoder.Module(dialogCount)) return true;
    module = DlgModule{};
    return false;
}

// Builds the directory in locals and touches the library only after the last check, so a failed
// open leaves the earlier table and its loaded modules as they were.
int DlgFileOpen(Tui& tui) {
    DlgFileLibrary& lib = Library(tui);
    if (lib.file.is_open()) return 1;
    store::StoreFile f = store::StoreFileOpenShared(tui.programDir + kDialogFileName, store::kOpenRead, false);
    if (!f.is_open()) {
        DlgErrorBox(tui, "Can't open dialog file");
        return 0;
    }
    uint8_t header[L::Header::kSize];
    if (!store::StoreFileReadBlock(f, header, sizeof header) ||
        std::memcmp(header + L::Header::Signature::offset, kDialogFileSignature, sizeof kDialogFileSignature) != 0 ||
        codec::get<L::Header::Version>(header) != kDialogFileVersion) {
        Invalid(tui);
        return 0;
    }
    const uint16_t count = static_cast<uint16_t>(codec::get<L::Header::ModuleCount>(header));
    std::vector<uint8_t> directory(static_cast<size_t>(count) * L::ModuleEntry::kSize);
    // A directory of no modules is valid and skips the read.
    if (!directory.empty() && !store::StoreFileReadBlock(f, directory.data(), directory.size())) {
        Invalid(tui);
        return 0;
    }
    std::vector<DlgFileLibrary::Slot> slots(count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = directory.data() + static_cast<size_t>(i) * L::ModuleEntry::kSize;
        const auto* name = reinterpret_cast<const char*>(e + L::ModuleEntry::Name::offset);
        // A name needs its NUL within the nine bytes, which leaves eight characters; the
        // assignment below depends on it.
        if (strnlen(name, L::ModuleEntry::Name::width) == L::ModuleEntry::Name::width) {
            Invalid(tui);
            return 0;
        }
        slots[i].name = name;
        slots[i].offset = codec::get<L::ModuleEntry::Offset>(e);
        slots[i].size = codec::get<L::ModuleEntry::Size>(e);
        slots[i].dialogCount = static_cast<uint16_t>(codec::get<L::ModuleEntry::DialogCount>(e));
    }
    // Modules loaded before the file was closed stay with their uses.
    for (DlgFileLibrary::Slot& old : lib.slots) {
        if (!old.module) continue;
        for (DlgFileLibrary::Slot& s : slots)
            if (s.name == old.name && !s.module) {
                // Only the owning pointer moves, not the module, so the dialogs callers already
                // hold stay at their addresses. The use count goes along, so their releases still
                // balance.
                s.module = std::move(old.module);
                s.uses = old.uses;
                break;
            }
    }
    // Pointers and references into the old slots are invalid from here on.
    lib.slots = std::move(slots);
    lib.dataOffset = L::Header::kSize + static_cast<uint64_t>(count) * L::ModuleEntry::kSize;
    lib.file = std::move(f);
    lib.haveTable = true;
    return 1;
}

void DlgFileClose(Tui& tui) {
    // Closes the file alone. The table and the loaded modules remain, and Loaded opens the file
    // again when it needs a module not yet read.
    if (tui.dialogFile) tui.dialogFile->file.close();
}

int DlgGetDialog(Tui& tui, const char* moduleSpec, TuiDialog** result, const char* dialogName) {
    DlgFileLibrary::Slot* slot = FindModule(tui, moduleSpec);
    // Loaded gets its own copy of the name, since it may replace the slot that holds it; the slot
    // it returns takes over from the first.
    if (!slot || !(slot = Loaded(tui, slot->name))) return 0;
    DlgModule::Dialog* d = FindDialog(*slot->module, dialogName);
    if (!d) {
        DlgErrorBox(tui, "Dialog %s %s not found.", slot->name.c_str(), dialogName ? dialogName : "");
        return 0;
    }
    if (result) *result = d->dialog;
    // Counted only on success, also when the caller passes no result, so each answer of 1 needs
    // one DlgReleaseModule.
    ++slot->uses;
    return 1;
}

int DlgGetElementData(Tui& tui, const char* moduleSpec, const void*, const char* dialogName, void** result,
                      const char* elementName) {
    DlgFileLibrary::Slot* slot = FindModule(tui, moduleSpec);
    if (!slot) return 0;
    const char* dialog = dialogName ? dialogName : "";
    const char* element = elementName ? elementName : "";
    // This call does not load anything. A module brought in by DlgShowDialogName alone has no use
    // counted and is refused too.
    if (!slot->module || slot->uses == 0) {
        DlgErrorBox(tui, "Dialog %s %s not loaded before element %s", slot->name.c_str(), dialog, element);
        return 0;
    }
    DlgModule::Dialog* d = FindDialog(*slot->module, dialog);
    if (!d) {
        DlgErrorBox(tui, "Dialog %s %s not found.", slot->name.c_str(), dialog);
        return 0;
    }
    for (const DlgModule::ElementName& n : d->elementNames)
        if (n.name == element) {
            // The record itself is handed out, not a copy, so the owner fills its fields in place.
            // It is null for an element without data.
            if (result) *result = d->dialog->elements[n.index].data;
            return 1;
        }
    DlgErrorBox(tui, "Dialog element %s %s %s not found.", slot->name.c_str(), dialog, element);
    return 0;
}

int DlgReleaseModule(Tui& tui, const char* moduleSpec) {
    DlgFileLibrary::Slot* slot = FindModule(tui, moduleSpec);
    if (!slot) return 0;
    // The test for 0 comes first, so the unsigned count cannot wrap. Going from 2 to 1 keeps the
    // module; going from 1 to 0 destroys it with the dialogs handed out from it.
    if (slot->uses > 0 && --slot->uses == 0) slot->module.reset();
    return 1;
}

void DlgFreeModules(Tui& tui) {
    if (!tui.dialogFile) return;
    // The slots stay, so a module can be loaded again later. One that is loaded with no use
    // counted is passed over.
    for (DlgFileLibrary::Slot& s : tui.dialogFile->slots)
        if (s.uses > 0) {
            s.module.reset();
            s.uses = 0;
        }
}

TuiDialog* DlgShowDialogName(Tui& tui, int moduleIndex, int dialogIndex) {
    DlgFileLibrary& lib = Library(tui);
    if (!lib.haveTable && !DlgFileOpen(tui)) return nullptr;
    if (moduleIndex < 0 || moduleIndex >= static_cast<int>(lib.slots.size())) return nullptr;
    const DlgFileLibrary::Slot& entry = lib.slots[static_cast<size_t>(moduleIndex)];
    if (dialogIndex < 0 || dialogIndex >= entry.dialogCount) return nullptr;
    // Loading may reread the directory and replace the slots, so entry must not be used after this
    // call.
    DlgFileLibrary::Slot* slot = Loaded(tui, entry.name);
    // The index is checked again, now against the dialogs really decoded.
    if (!slot || dialogIndex >= static_cast<int>(slot->module->dialogs.size())) return nullptr;
    const DlgModule::Dialog& d = slot->module->dialogs[static_cast<size_t>(dialogIndex)];
    // Both names are cut and padded to fixed widths, 8 and 20, so a short name covers what a
    // longer one left on the screen.
    ScrPrintf(tui.screen, 0, 0, 15, "%-8.8s %-20.20s", slot->name.c_str(), d.name.c_str());
    return d.dialog;
}

}  // namespace tui
