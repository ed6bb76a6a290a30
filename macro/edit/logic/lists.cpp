// What the editor's lists hold (lists.h).
#include "macro/edit/logic/lists.h"

#include <algorithm>
#include <cstring>

#include "macro/engine/env.h"
#include "macro/engine/reftables.h"

namespace zmacro {

namespace {

// Turns the catalogue and a document's tables into rows of a name and 32 bits of data. The
// catalogue walks start by passing 0 and end when 0 comes back. Function data pairs a module
// number in the high word with a key in the low word, and the preselecting and describing code
// takes it apart again. Nothing is kept between calls, so a list must be built again after the
// document changes.
const MacroCatalogue* CatalogueOf(const MacroDocument& doc) { return doc.env ? doc.env->catalogue : nullptr; }

MacListEntry SystemEntry(const CatVariable& v, uint16_t number) {
    return {"[" + v.name + "]", MacHolderOfSysVar(number)};
}

// Narrowing to 16 bits before widening keeps the high word zero, even for a code whose top bit is
// set.
uint32_t TypeData(MacroTypeCode code) { return static_cast<uint16_t>(code); }

}  // namespace

std::vector<MacListEntry> MacVariableEntries(const MacroDocument& doc, MacroTypeCode typeFilter, bool listSystem,
                                             bool offerWritable) {
    std::vector<MacListEntry> out;
    const MacroCatalogue* cat = CatalogueOf(doc);
    if (cat && listSystem) {
        CatVariable v;
        for (uint16_t n = cat->next_variable(0, &v); n; n = cat->next_variable(n, &v)) {
            const MacroTypeCode type = cat->type_code(v.type);
            if (typeFilter && type != typeFilter) continue;
            if (doc.list_only_module && v.module != doc.list_module) continue;
            if (doc.list_only_type && type != doc.list_type) continue;
            if (doc.list_only_unreferenced) continue;
            out.push_back(SystemEntry(v, n));
        }
    } else if (cat && offerWritable) {
        // This branch also runs without a type check, so a caller that passes a type filter can
        // still get these two entries. A number of 0 is skipped.
        for (uint16_t n : {cat->stack_variable(), cat->scratch_variable()}) {
            CatVariable v;
            if (n && cat->variable(n, &v)) out.push_back(SystemEntry(v, n));
        }
    }
    for (const MacVariable& v : doc.variables) {
        if (typeFilter && v.type != typeFilter) continue;
        if (doc.list_only_type && v.type != doc.list_type) continue;
        if (doc.list_only_unreferenced && v.count != 0) continue;
        // The cast stops an id from being sign-extended into the high word, where it would read as
        // a system variable's number.
        out.push_back({v.name, static_cast<uint16_t>(v.id)});
    }
    return out;
}

std::vector<int16_t> MacLabelEntries(const MacroDocument& doc) {
    std::vector<int16_t> out;
    for (const MacLabel& l : doc.labels)
        if (!doc.labels_only_unreferenced || l.count == 0) out.push_back(l.id);
    return out;
}

int MacLabelOrder(const MacroDocument& doc, int16_t a, int16_t b, uint16_t sort) {
    MacDescriptor x, y;
    if (!MacLabelDescriptor(doc, a, &x) || !MacLabelDescriptor(doc, b, &y)) return 0;
    // Equal lines fall through to the name comparison, and a sort value other than 1 goes straight
    // to it.
    if (sort == 1 && x.type_or_line != y.type_or_line) return x.type_or_line < y.type_or_line ? -1 : 1;
    const int c = std::strcmp(x.name.c_str(), y.name.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<MacListEntry> MacFunctionModules(const MacroCatalogue& cat) {
    std::vector<MacListEntry> out;
    CatModule m;
    for (uint16_t n = cat.next_module(0, &m); n; n = cat.next_module(n, &m))
        if (m.functions > 0) out.push_back({m.title, n});
    return out;
}

uint16_t MacFunctionModuleToSelect(const MacroCatalogue& cat, uint32_t remembered) {
    // A remembered 0x00030007 gives module 3; the key 7 is dropped here.
    if (remembered) return static_cast<uint16_t>(remembered >> 16);
    CatModule m;
    for (uint16_t n = cat.next_module(0, &m); n; n = cat.next_module(n, &m))
        if (MacCompareNoCase(m.service.c_str(), std::string(kMacOwnService).c_str()) == 0) return n;
    return 0;
}

std::vector<MacListEntry> MacFunctionsOf(const MacroCatalogue& cat, uint16_t module) {
    std::vector<MacListEntry> out;
    CatModule m;
    if (!cat.module(module, &m)) return out;
    for (int32_t i = 0; i < m.functions; ++i) {
        CatFunction f;
        // A position that cannot be read is left out, so an entry's index may differ from its
        // position in the module. Key 7 of module 3 becomes 0x00030007. The module is widened to
        // 32 unsigned bits before the shift, so that a large number does not overflow a signed
        // int.
        if (MacCatFunctionAt(cat, module, i, &f))
            out.push_back({f.name, (f.key & 0xFFFFu) | (uint32_t{module} << 16)});
    }
    return out;
}

bool MacFunctionDescribe(const MacroCatalogue& cat, uint32_t function, const std::string& nothing,
                         const std::string& none, MacFunctionTexts* out) {
    CatFunction f;
    // On failure the answer is false and the caller's texts stay as they were.
    if (!MacCatFunctionInfo(cat, static_cast<uint16_t>(function >> 16), function & 0xFFFFu, &f)) return false;
    out->function = f.description;
    out->returns = f.result_text.empty() ? nothing : f.result_text;
    out->flags = f.flags_text.empty() ? none : f.flags_text;
    return true;
}

std::string MacTypeTitle(const MacroCatalogue& cat, MacroTypeCode type) {
    CatObject o;
    return type != mtype::kNone && cat.object_by_code(type, &o) ? o.title : std::string();
}

std::vector<MacListEntry> MacTypeEntries(const MacroCatalogue& cat) {
    std::vector<MacListEntry> out;
    std::vector<MacroTypeCode> seen;
    CatObject o;
    for (uint16_t n = cat.next_object(0, &o); n; n = cat.next_object(n, &o)) {
        const MacroTypeCode code = cat.type_code(o.name);
        // Several object types may share one code. The first one met sets the place in the list,
        // while the title is looked up by code and so does not depend on which one came first.
        if (code == mtype::kNone || std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
        seen.push_back(code);
        out.push_back({MacTypeTitle(cat, code), TypeData(code)});
    }
    return out;
}

}  // namespace zmacro
