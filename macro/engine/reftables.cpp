// The reference tables of a macro document and their merge.
#include "macro/engine/reftables.h"

#include <algorithm>
#include <new>

#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"

namespace {

// Keeps a document's tables of modules, object types, system variables, variables and labels,
// whose entries carry a small id and a use count. The tables lean on each other: a new system
// variable takes a reference on its type and its module, a new object type one on its module, and
// a variable one on its type; the entry gives them back when it goes. New modules, object types
// and system variables need the catalogue from doc.env. The merge adds one document's entries to
// another through the same add functions and records old and new ids, which the translate
// functions then look up.
const MacroCatalogue* cat_of(const MacroDocument& doc) { return doc.env ? doc.env->catalogue : nullptr; }

template <class T>
int16_t free_positive_id(const std::vector<T>& table) {
    for (int32_t id = 1; id <= 0x7FFF; ++id) {
        bool used = std::any_of(table.begin(), table.end(), [&](const T& e) { return e.id == id; });
        if (!used) return static_cast<int16_t>(id);
    }
    return 0;
}

template <class T>
int find_id(const std::vector<T>& table, int16_t id) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id) return static_cast<int>(i);
    return -1;
}

// The sum is made in 32 bits and held to 0 .. 65535 instead of wrapping: 65530 plus 10 gives
// 65535, and 3 minus 5 gives 0.
uint16_t add_count(uint16_t count, int delta) {
    int32_t c = int32_t{count} + delta;
    return static_cast<uint16_t>(std::clamp<int32_t>(c, 0, 0xFFFF));
}

// Removes entry i by moving the last entry into its place.
template <class T>
void remove_swap(std::vector<T>& table, size_t i) {
    // The test avoids moving the last entry onto itself. The order of the table is not kept, so a
    // position or reference held across this call may mean another entry.
    if (i + 1 != table.size()) table[i] = table.back();
    table.pop_back();
}

// 0 tells the caller that the id was not recorded by the merge.
int16_t translate(const std::vector<std::pair<int16_t, int16_t>>& pairs, int16_t old_id) {
    for (const auto& [from, to] : pairs)
        if (from == old_id) return to;
    return 0;
}

// Checks the length only; an empty name or one already in use passes, so callers must test for
// those themselves.
bool valid_name(const std::string& name) { return name.size() <= kMacNameMax; }

}  // namespace

// ------------------------------------------------------------------ modules

int MacRefModuleIndex(const MacroDocument& doc, int16_t id) { return find_id(doc.modules, id); }

// Searches by the catalogue's module number, whereas MacRefModuleIndex searches by the id local to
// this document.
int MacRefModuleIndexOf(const MacroDocument& doc, uint16_t module) {
    for (size_t i = 0; i < doc.modules.size(); ++i)
        if (doc.modules[i].module == module) return static_cast<int>(i);
    return -1;
}

// Returns the id, or 0 when the module cannot be added. A known module needs no catalogue and only
// has its count changed.
int16_t MacRefAddModule(MacroDocument& doc, uint16_t module, int delta) {
    int i = MacRefModuleIndexOf(doc, module);
    if (i < 0) {
        const MacroCatalogue* cat = cat_of(doc);
        if (!cat || !cat->module(module, nullptr) || doc.modules.size() >= kMacMaxModuleRefs) return 0;
        int16_t id = free_positive_id(doc.modules);
        if (id == 0) return 0;
        try {
            // The entry starts at count 0 because the common line below adds delta for old and new
            // entries alike.
            doc.modules.push_back({id, 0, module});
        } catch (const std::bad_alloc&) {
            return 0;
        }
        i = static_cast<int>(doc.modules.size() - 1);
    }
    doc.modules[static_cast<size_t>(i)].count = add_count(doc.modules[static_cast<size_t>(i)].count, delta);
    return doc.modules[static_cast<size_t>(i)].id;
}

// -1 marks an unknown id; 1 also covers an entry whose count is already 0, which stays in the
// table. The entry goes only when a release takes its count from 1 to 0.
int MacRefReleaseModule(MacroDocument& doc, int16_t id) {
    int i = find_id(doc.modules, id);
    if (i < 0) return -1;
    MacModuleRef& e = doc.modules[static_cast<size_t>(i)];
    if (e.count == 0) return 1;
    if (--e.count == 0) remove_swap(doc.modules, static_cast<size_t>(i));
    return 1;
}

int16_t MacRefModuleId(const MacroDocument& doc, uint16_t module) {
    int i = MacRefModuleIndexOf(doc, module);
    return i < 0 ? 0 : doc.modules[static_cast<size_t>(i)].id;
}

uint16_t MacRefModuleOfId(const MacroDocument& doc, int16_t id) {
    int i = find_id(doc.modules, id);
    return i < 0 ? 0 : doc.modules[static_cast<size_t>(i)].module;
}

// ------------------------------------------------------------- object types

int16_t MacRefAddObject(MacroDocument& doc, MacroTypeCode type, int delta) {
    // A negative type code serves as its own id and has no table entry, so nothing is counted for
    // it; MacRefReleaseObject and the two lookups below treat it the same way.
    if (type < 0) return type;
    if (type == 0) return 0;
    const uint16_t object = static_cast<uint16_t>(type);
    auto it = std::find_if(doc.objects.begin(), doc.objects.end(), [&](const MacObjectRef& e) { return e.object == object; });
    if (it == doc.objects.end()) {
        const MacroCatalogue* cat = cat_of(doc);
        uint16_t module = cat ? cat->module_of_object(object) : 0;
        if (module == 0 || doc.objects.size() >= kMacMaxObjectRefs) return 0;
        int16_t id = free_positive_id(doc.objects);
        // The id is tested before the module is touched, so a failure here leaves no reference to
        // give back. The entry holds one module reference however large delta is.
        if (id == 0 || MacRefAddModule(doc, module, 1) == 0) return 0;
        try {
            doc.objects.push_back({id, 0, object});
        } catch (const std::bad_alloc&) {
            MacRefReleaseModule(doc, MacRefModuleId(doc, module));
            return 0;
        }
        // push_back may have moved the table, so the iterator is taken anew.
        it = doc.objects.end() - 1;
    }
    it->count = add_count(it->count, delta);
    return it->id;
}

int MacRefReleaseObject(MacroDocument& doc, int16_t id) {
    if (id < 0) return 1;
    int i = find_id(doc.objects, id);
    if (i < 0) return -1;
    MacObjectRef& e = doc.objects[static_cast<size_t>(i)];
    if (e.count == 0) return 1;
    if (--e.count == 0) {
        const MacroCatalogue* cat = cat_of(doc);
        // The module must be looked up before remove_swap, since afterwards e refers to a
        // different entry or to none.
        uint16_t module = cat ? cat->module_of_object(e.object) : 0;
        remove_swap(doc.objects, static_cast<size_t>(i));
        if (module) MacRefReleaseModule(doc, MacRefModuleId(doc, module));
    }
    return 1;
}

int16_t MacRefObjectId(const MacroDocument& doc, MacroTypeCode type) {
    if (type < 0) return type;
    for (const MacObjectRef& e : doc.objects)
        if (e.object == static_cast<uint16_t>(type)) return e.id;
    return 0;
}

MacroTypeCode MacRefObjectOfId(const MacroDocument& doc, int16_t id) {
    if (id < 0) return id;
    int i = find_id(doc.objects, id);
    return i < 0 ? 0 : static_cast<MacroTypeCode>(doc.objects[static_cast<size_t>(i)].object);
}

// --------------------------------------------------------- system variables

int16_t MacRefAddSysVar(MacroDocument& doc, uint16_t sysvar, int delta) {
    auto it = std::find_if(doc.sysvars.begin(), doc.sysvars.end(), [&](const MacSysVarRef& e) { return e.sysvar == sysvar; });
    if (it == doc.sysvars.end()) {
        const MacroCatalogue* cat = cat_of(doc);
        CatVariable v;
        if (!cat || !cat->variable(sysvar, &v) || doc.sysvars.size() >= kMacMaxSysVars) return 0;
        int16_t id = 0;
        // Ids run from -1 down to -32768 and the first free one is taken; the 32-bit counter lets
        // the loop end after the lowest value.
        for (int32_t n = -1; n >= -0x8000; --n) {
            if (find_id(doc.sysvars, static_cast<int16_t>(n)) < 0) {
                id = static_cast<int16_t>(n);
                break;
            }
        }
        if (id == 0) return 0;
        const MacroTypeCode type = cat->type_code(v.type);
        // The type's reference is taken first and given back if the module's fails, so a refusal
        // leaves both counts as they were. A type code of 0 or below has no entry to count.
        if (type > 0 && MacRefAddObject(doc, type, 1) == 0) return 0;
        if (MacRefAddModule(doc, v.module, 1) == 0) {
            if (type > 0) MacRefReleaseObject(doc, MacRefObjectId(doc, type));
            return 0;
        }
        doc.sysvars.push_back({id, 0, sysvar});
        it = doc.sysvars.end() - 1;
    }
    it->count = add_count(it->count, delta);
    return it->id;
}

// An unknown id gives 0 here, not the -1 of the module and object releases.
int MacRefReleaseSysVar(MacroDocument& doc, int16_t id) {
    int i = find_id(doc.sysvars, id);
    if (i < 0) return 0;
    MacSysVarRef& e = doc.sysvars[static_cast<size_t>(i)];
    if (e.count == 0) return 1;
    if (--e.count == 0) {
        // The number is copied out because erase makes e invalid, and it is still needed to find
        // the type and module to release.
        const uint16_t sysvar = e.sysvar;
        doc.sysvars.erase(doc.sysvars.begin() + i);
        const MacroCatalogue* cat = cat_of(doc);
        CatVariable v;
        if (cat && cat->variable(sysvar, &v)) {
            MacroTypeCode type = cat->type_code(v.type);
            if (type > 0) MacRefReleaseObject(doc, MacRefObjectId(doc, type));
            MacRefReleaseModule(doc, MacRefModuleId(doc, v.module));
        }
    }
    return 1;
}

MacHolder MacRefSysVarHolder(const MacroDocument& doc, int16_t id) {
    int i = find_id(doc.sysvars, id);
    return i < 0 ? 0 : MacHolderOfSysVar(doc.sysvars[static_cast<size_t>(i)].sysvar);
}

// An empty name in the result means that the catalogue does not know the variable;
// MacVarDescriptor depends on this.
MacDescriptor MacRefSysVarDescriptor(const MacroDocument& doc, uint16_t sysvar) {
    MacDescriptor d;
    const MacroCatalogue* cat = cat_of(doc);
    CatVariable v;
    if (cat && cat->variable(sysvar, &v)) {
        d.name = "[" + v.name + "]";
        d.type_or_line = cat->type_code(v.type);
    }
    return d;
}

// ---------------------------------------------------------------- variables

MacVariable* MacVarEntry(MacroDocument& doc, int16_t id) {
    int i = id > 0 ? find_id(doc.variables, id) : -1;
    return i < 0 ? nullptr : &doc.variables[static_cast<size_t>(i)];
}

// The use count starts at 0: the reference taken here is the variable's hold on its type, not a
// use of the variable. Everything that can be refused is tested before the variable is stored.
int16_t MacVarAdd(MacroDocument& doc, const MacDescriptor& d) {
    if (!valid_name(d.name) || doc.variables.size() >= kMacMaxVariables) return 0;
    int16_t id = free_positive_id(doc.variables);
    if (id == 0) return 0;
    if (d.type_or_line > 0 && MacRefAddObject(doc, d.type_or_line, 1) == 0) return 0;
    MacVariable v;
    v.id = id;
    v.type = d.type_or_line;
    v.name = d.name;
    doc.variables.push_back(std::move(v));
    return id;
}

int MacVarAmend(MacroDocument& doc, int16_t id, const MacDescriptor& d) {
    MacVariable* v = MacVarEntry(doc, id);
    if (!v || !valid_name(d.name)) return 0;
    if (v->type != d.type_or_line) {
        // The new type is taken before the old one is released. If it is refused the variable
        // keeps its old type, and a module shared by both types does not drop out in between.
        if (d.type_or_line > 0 && MacRefAddObject(doc, d.type_or_line, 1) == 0) return 0;
        v = MacVarEntry(doc, id);
        if (v->type > 0) MacRefReleaseObject(doc, MacRefObjectId(doc, v->type));
        v = MacVarEntry(doc, id);
        v->type = d.type_or_line;
    }
    v->name = d.name;
    return 1;
}

// Deletes whatever the use count is; a caller that must keep used variables asks
// MacVarIsReferenced first.
int MacVarDelete(MacroDocument& doc, int16_t id) {
    int i = id > 0 ? find_id(doc.variables, id) : -1;
    if (i < 0) return 0;
    MacroTypeCode type = doc.variables[static_cast<size_t>(i)].type;
    doc.variables.erase(doc.variables.begin() + i);
    if (type > 0) MacRefReleaseObject(doc, MacRefObjectId(doc, type));
    return 1;
}

int16_t MacVarFindByName(const MacroDocument& doc, const std::string& name) {
    for (const MacVariable& v : doc.variables)
        if (v.name == name) return v.id;
    return 0;
}

// The entry with this id is skipped so that a variable may keep its own name; with id 0 all
// variables are compared, since ids start at 1.
int MacVarNameTaken(const MacroDocument& doc, int16_t id, const std::string& name) {
    for (const MacVariable& v : doc.variables)
        if (v.id != id && v.name == name) return 1;
    return 0;
}

int MacVarDescriptor(const MacroDocument& doc, MacHolder holder, MacDescriptor* out) {
    // The upper bits of a holder carry a system variable's number and, when they are 0, the lower
    // 16 bits carry a document variable's id: 0x00050000 is system variable 5, 0x00000003 is the
    // variable with id 3.
    if (holder >> 16) {
        MacDescriptor d = MacRefSysVarDescriptor(doc, static_cast<uint16_t>(holder >> 16));
        if (d.name.empty()) return 0;
        if (out) *out = std::move(d);
        return 1;
    }
    int i = find_id(doc.variables, static_cast<int16_t>(holder));
    if (holder == 0 || i < 0) return 0;
    if (out) *out = {doc.variables[static_cast<size_t>(i)].type, doc.variables[static_cast<size_t>(i)].name};
    return 1;
}

int MacVarDescriptorAt(const MacroDocument& doc, size_t index, MacDescriptor* out, int16_t* id) {
    if (index >= doc.variables.size()) return 0;
    const MacVariable& v = doc.variables[index];
    if (out) *out = {v.type, v.name};
    if (id) *id = v.id;
    return 1;
}

MacroTypeCode MacVarType(const MacroDocument& doc, MacHolder holder) {
    MacDescriptor d;
    return MacVarDescriptor(doc, holder, &d) ? d.type_or_line : mtype::kNone;
}

// A system variable not yet in the table is added here, but a document variable must exist
// already. The result is the id, or 0.
int16_t MacVarAddRef(MacroDocument& doc, MacHolder holder, int delta) {
    if (holder >> 16) return MacRefAddSysVar(doc, static_cast<uint16_t>(holder >> 16), delta);
    MacVariable* v = MacVarEntry(doc, static_cast<int16_t>(holder));
    if (!v) return 0;
    v->count = add_count(v->count, delta);
    return v->id;
}

int MacVarRelease(MacroDocument& doc, int16_t id) {
    if (id < 0) return MacRefReleaseSysVar(doc, id);
    MacVariable* v = MacVarEntry(doc, id);
    if (!v) return 0;
    // A document variable stays in the table at count 0, unlike a system variable, whose entry is
    // removed.
    if (v->count) --v->count;
    return 1;
}

MacHolder MacVarHolderOfId(const MacroDocument& doc, int16_t id) {
    if (id < 0) return MacRefSysVarHolder(doc, id);
    return id > 0 && find_id(doc.variables, id) >= 0 ? static_cast<MacHolder>(id) : 0;
}

int MacVarIsReferenced(const MacroDocument& doc, int16_t id) {
    int i = id > 0 ? find_id(doc.variables, id) : -1;
    return i >= 0 && doc.variables[static_cast<size_t>(i)].count != 0;
}

// Stops at the first value that fails and leaves those before it initialised; MacVarFreeValues is
// the counterpart that goes through the whole table.
int MacVarInitValues(MacroDocument& doc) {
    for (MacVariable& v : doc.variables)
        if (!MacValueInit(v.value, v.type)) return 0;
    return 1;
}

void MacVarFreeValues(MacroDocument& doc) {
    for (MacVariable& v : doc.variables) MacValueFree(v.value);
}

int MacVarGetValue(MacroDocument& doc, MacHolder holder, MacroValue& out) {
    if (holder >> 16) {
        // System variables hold no value in the document: reads and writes go to the environment's
        // server, so doc.env must be set. Without a server the result is 0.
        MacroEnv& env = *doc.env;
        return env.server && env.server->get_variable(env, doc, static_cast<uint16_t>(holder >> 16), out);
    }
    MacVariable* v = MacVarEntry(doc, static_cast<int16_t>(holder));
    return v && holder ? MacValueCopy(out, v->value) : 0;
}

int MacVarSetValue(MacroDocument& doc, MacHolder holder, const MacroValue& value) {
    if (holder >> 16) {
        MacroEnv& env = *doc.env;
        return env.server && env.server->set_variable(env, doc, static_cast<uint16_t>(holder >> 16), value);
    }
    MacVariable* v = MacVarEntry(doc, static_cast<int16_t>(holder));
    return v && holder ? MacValueCopy(v->value, value) : 0;
}

// ------------------------------------------------------------------- labels

int16_t MacLabelAdd(MacroDocument& doc, const MacDescriptor& d) {
    if (!valid_name(d.name) || doc.labels.size() >= kMacMaxLabels) return 0;
    int16_t id = free_positive_id(doc.labels);
    if (id == 0) return 0;
    doc.labels.push_back({id, 0, d.type_or_line, d.name});
    doc.label_cache = id;
    return id;
}

int MacLabelSet(MacroDocument& doc, int16_t id, const MacDescriptor& d) {
    int i = find_id(doc.labels, id);
    if (i < 0 || !valid_name(d.name)) return 0;
    doc.labels[static_cast<size_t>(i)].line = d.type_or_line;
    doc.labels[static_cast<size_t>(i)].name = d.name;
    return 1;
}

int MacLabelDelete(MacroDocument& doc, int16_t id) {
    int i = find_id(doc.labels, id);
    if (i < 0) return 0;
    doc.labels.erase(doc.labels.begin() + i);
    // A later label may get the same id again, so the cache must not go on naming the deleted one.
    if (doc.label_cache == id) doc.label_cache = 0;
    return 1;
}

int16_t MacLabelFindByName(const MacroDocument& doc, const std::string& name) {
    for (const MacLabel& l : doc.labels)
        if (l.name == name) return l.id;
    return 0;
}

int MacLabelNameTaken(const MacroDocument& doc, int16_t id, const std::string& name) {
    for (const MacLabel& l : doc.labels)
        if (l.id != id && l.name == name) return 1;
    return 0;
}

int MacLabelDescriptor(const MacroDocument& doc, int16_t id, MacDescriptor* out) {
    int i = find_id(doc.labels, id);
    if (i < 0) return 0;
    if (out) *out = {doc.labels[static_cast<size_t>(i)].line, doc.labels[static_cast<size_t>(i)].name};
    return 1;
}

int MacLabelDescriptorAt(const MacroDocument& doc, size_t index, MacDescriptor* out, int16_t* id) {
    if (index >= doc.labels.size()) return 0;
    if (out) *out = {doc.labels[index].line, doc.labels[index].name};
    if (id) *id = doc.labels[index].id;
    return 1;
}

int16_t MacLabelAtLine(MacroDocument& doc, int line, MacDescriptor* out) {
    // The cache is only a hint and its line is compared again, so it need not be reset when labels
    // move. If several labels share a line, the cached one wins, otherwise the first in the table.
    int i = find_id(doc.labels, doc.label_cache);
    if (i < 0 || doc.labels[static_cast<size_t>(i)].line != line) {
        i = -1;
        for (size_t k = 0; k < doc.labels.size(); ++k) {
            if (doc.labels[k].line == line) {
                i = static_cast<int>(k);
                break;
            }
        }
    }
    if (i < 0) return 0;
    const MacLabel& l = doc.labels[static_cast<size_t>(i)];
    if (out) *out = {l.line, l.name};
    doc.label_cache = l.id;
    return l.id;
}

int MacLabelAddRef(MacroDocument& doc, int16_t id, int delta) {
    int i = find_id(doc.labels, id);
    if (i < 0) return 0;
    doc.labels[static_cast<size_t>(i)].count = add_count(doc.labels[static_cast<size_t>(i)].count, delta);
    return 1;
}

int MacLabelRelease(MacroDocument& doc, int16_t id) {
    int i = find_id(doc.labels, id);
    if (i < 0) return 0;
    if (doc.labels[static_cast<size_t>(i)].count) --doc.labels[static_cast<size_t>(i)].count;
    return 1;
}

int MacLabelIsReferenced(const MacroDocument& doc, int16_t id) {
    int i = find_id(doc.labels, id);
    return i >= 0 && doc.labels[static_cast<size_t>(i)].count != 0;
}

// A label on the line itself moves too, as its text is pushed down: with labels at 3 and 5,
// inserting at 5 gives 3 and 6.
void MacLabelsLineInserted(MacroDocument& doc, int line) {
    for (MacLabel& l : doc.labels)
        if (l.line >= line) ++l.line;
}

// A label on the deleted line keeps its number and so marks the line that follows; with labels at
// 5 and 6, deleting 5 leaves both at 5.
void MacLabelsLineDeleted(MacroDocument& doc, int line) {
    for (MacLabel& l : doc.labels)
        if (l.line > line) --l.line;
}

void MacLabelsShift(MacroDocument& doc, int line, int distance) {
    // A label may stand at the line count itself, just after the last line. With 10 lines, a label
    // at 8 moved by 5 is held to 10. The count is read at the time of the call, so it matters
    // whether the lines were changed before or after.
    const int32_t last = static_cast<int32_t>(doc.line_count());
    for (MacLabel& l : doc.labels)
        if (l.line >= line) l.line = static_cast<int16_t>(std::clamp<int32_t>(int32_t{l.line} + distance, 0, last));
}

// -------------------------------------------------------------------- merge

MacroMergeTables MacRefMergeCreate(const MacroDocCounts& source) {
    MacroMergeTables t;
    t.modules.reserve(source.modules);
    t.labels.reserve(source.labels);
    // Variables and system variables share one list; their ids differ in sign and cannot collide.
    t.variables.reserve(size_t{source.variables} + source.sysvars);
    return t;
}

// Returns 0 at the first entry that cannot be added; what was merged up to then stays in d and t.
int MacRefMerge(MacroDocument& d, const MacroDocument& s, MacroMergeTables& t) {
    const int p = d.current_line;
    for (const MacModuleRef& e : s.modules) {
        int16_t id = MacRefAddModule(d, e.module, e.count);
        if (!id) return 0;
        t.modules.emplace_back(e.id, id);
    }
    for (const MacObjectRef& e : s.objects)
        if (!MacRefAddObject(d, static_cast<MacroTypeCode>(e.object), e.count)) return 0;
    for (const MacVariable& e : s.variables) {
        int16_t id = MacVarFindByName(d, e.name);
        // Variables are matched by name, so one that d already has is reused under d's id and only
        // gains the source's count.
        if (!id) id = MacVarAdd(d, {e.type, e.name});
        if (!id) return 0;
        MacVarAddRef(d, static_cast<MacHolder>(id), e.count);
        t.variables.emplace_back(e.id, id);
    }
    for (const MacSysVarRef& e : s.sysvars) {
        int16_t id = MacRefAddSysVar(d, e.sysvar, e.count);
        if (!id) return 0;
        t.variables.emplace_back(e.id, id);
    }
    for (const MacLabel& e : s.labels) {
        int16_t id = MacLabelFindByName(d, e.name);
        if (!id) id = MacLabelAdd(d, {static_cast<int16_t>(e.line + p), e.name});
        if (!id) return 0;
        MacLabelAddRef(d, id, e.count);
        t.labels.emplace_back(e.id, id);
    }
    return 1;
}

int16_t MacRefTranslateModule(const MacroMergeTables& t, int16_t old_id) { return translate(t.modules, old_id); }
int16_t MacRefTranslateLabel(const MacroMergeTables& t, int16_t old_id) { return translate(t.labels, old_id); }
// Accepts positive and negative ids alike, as the merge puts both kinds into this list.
int16_t MacRefTranslateVariable(const MacroMergeTables& t, int16_t old_id) { return translate(t.variables, old_id); }
