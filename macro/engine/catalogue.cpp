// The module catalogue: registration of libraries and the lookups.
#include "macro/engine/catalogue.h"

#include <algorithm>
#include <cassert>

#include "macro/engine/env.h"

namespace {

// The text of a field, with a NUL forced at the field's end first.
template <class F>
std::string text_of(uint8_t* p) {
    // A library may fill the field to its last byte, and the forced NUL keeps the text from
    // running on into the next field. This writes to the record, which is why the MacCatRead
    // functions take a buffer that is not const.
    p[F::end - 1] = 0;
    return codec::get_text<F>(p);
}

bool same_name(std::string_view a, std::string_view b) {
    // Views need not end in a NUL, so the compare below works on copies. Testing the lengths first
    // spares those copies for most names.
    if (a.size() != b.size()) return false;
    return MacCompareNoCase(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

constexpr uint32_t kStackNumber = 990;
constexpr uint32_t kScratchNumber = 991;

}  // namespace

// The number of the library is not part of the record. read_module fills it in afterwards.
CatModule MacCatReadModule(uint8_t* e) {
    using M = zmi::ModuleRecord;
    CatModule m;
    m.index = static_cast<uint16_t>(codec::get<M::Index>(e));
    m.program = codec::get<M::Program>(e);
    m.program_file = text_of<M::ProgramFile>(e);
    m.title = text_of<M::Title>(e);
    m.service = text_of<M::Service>(e);
    m.flags = static_cast<uint16_t>(codec::get<M::Flags>(e));
    m.objects = static_cast<uint16_t>(codec::get<M::Objects>(e));
    m.variables = static_cast<uint16_t>(codec::get<M::Variables>(e));
    m.functions = static_cast<uint16_t>(codec::get<M::Functions>(e));
    return m;
}

CatObject MacCatReadObject(uint8_t* e) {
    using O = zmi::ObjectRecord;
    CatObject o;
    o.index = static_cast<uint16_t>(codec::get<O::Index>(e));
    o.name = text_of<O::Name>(e);
    o.title = text_of<O::Title>(e);
    return o;
}

// The type stays a name here and is turned into a code by type_code when needed. The owning module
// is set on registration.
CatVariable MacCatReadVariable(uint8_t* e) {
    using V = zmi::VariableRecord;
    CatVariable v;
    v.index = static_cast<uint16_t>(codec::get<V::Index>(e));
    v.number = codec::get<V::Number>(e);
    v.name = text_of<V::Name>(e);
    v.type = text_of<V::Type>(e);
    return v;
}

CatFunction MacCatReadFunction(uint8_t* r) {
    using F = zmi::FunctionRecord;
    CatFunction f;
    f.key = codec::get<F::Key>(r);
    f.name = text_of<F::Name>(r);
    f.description = text_of<F::Description>(r);
    f.result = text_of<F::Result>(r);
    f.result_text = text_of<F::ResultText>(r);
    f.flags_text = text_of<F::FlagsText>(r);
    f.params = static_cast<uint16_t>(codec::get<F::Params>(r));
    return f;
}

// The type code is left for MacCatFunctionParams to fill in, since it takes a catalogue to look it
// up.
CatParameter MacCatReadParameter(uint8_t* r) {
    using P = zmi::ParameterRecord;
    CatParameter p;
    p.type = text_of<P::Type>(r);
    p.name = text_of<P::Name>(r);
    p.default_text = text_of<P::Default>(r);
    return p;
}

// A module read from its library, not yet registered.
struct MacroCatalogue::Pending {
    CatModule module;
    std::vector<CatObject> objects;
    std::vector<CatVariable> variables;
};

MacroCatalogue::MacroCatalogue()
    : builtins_{{mtype::kString, "STRING"}, {mtype::kNumber, "NUMBER"}, {mtype::kCurrency, "CURRENCY"},
                {mtype::kDate, "DATE"},     {mtype::kTime, "TIME"},     {mtype::kFlag, "FLAG"},
                {mtype::kMenu, "MENU"},     {mtype::kToolbar, "TOOLBAR"}, {mtype::kDde, "DDE"}} {}

// Destroys the libraries too, so pointers from library and library_of_module and all numbers
// handed out before are void. The built-in types keep code and name and lose only their link to an
// object.
void MacroCatalogue::clear() {
    libraries_.clear();
    modules_.clear();
    objects_.clear();
    variables_.clear();
    for (auto& b : builtins_) b.object = 0, b.declared = false;
    own_module_ = stack_variable_ = scratch_variable_ = 0;
}

// Collects one module in `out` without touching the catalogue, so a module refused halfway leaves
// no objects or variables behind.
bool MacroCatalogue::read_module(ModuleLibrary& lib, int32_t index, uint16_t library_number, Pending& out) const {
    uint8_t entry[zmi::ModuleRecord::kSize] = {};
    // The wanted index is put into the record as well as passed as an argument. After the call it
    // is set again from our side, so the stored index does not depend on what the library left
    // there.
    codec::put<zmi::ModuleRecord::Index>(entry, static_cast<uint32_t>(index));
    if (!lib.module_info(entry, index)) return false;
    out.module = MacCatReadModule(entry);
    out.module.index = static_cast<uint16_t>(index);
    out.module.library = library_number;
    const CatModule& m = out.module;
    if (m.service.empty() || m.service.size() > ZMI_SERVICE_MAX) return false;
    // Room is checked for the module as a whole before its objects and variables are read, so a
    // module is registered completely or not at all.
    if (objects_.size() + m.objects > kMaxObjects || variables_.size() + m.variables > kMaxVariables) return false;
    for (int32_t f = 0; f < m.functions; ++f) {
        uint8_t rec[zmi::FunctionRecord::kSize] = {};
        // Functions are not stored, only checked. One that cannot be read is passed over, but one
        // with too many parameters refuses the whole module, as MacCatFunctionParams reads into a
        // buffer of ZMI_MAX_PARAMS records.
        if (lib.function_id(rec, index, f) && codec::get<zmi::FunctionRecord::Params>(rec) > ZMI_MAX_PARAMS)
            return false;
    }
    for (int32_t j = 0; j < m.objects; ++j) {
        uint8_t rec[zmi::ObjectRecord::kSize] = {};
        codec::put<zmi::ObjectRecord::Index>(rec, static_cast<uint32_t>(j));
        if (!lib.object_info(rec, index, j)) return false;
        out.objects.push_back(MacCatReadObject(rec));
        out.objects.back().index = static_cast<uint16_t>(j);
    }
    for (int32_t k = 0; k < m.variables; ++k) {
        uint8_t rec[zmi::VariableRecord::kSize] = {};
        codec::put<zmi::VariableRecord::Index>(rec, static_cast<uint32_t>(k));
        if (!lib.variable_info(rec, index, k)) return false;
        out.variables.push_back(MacCatReadVariable(rec));
        out.variables.back().index = static_cast<uint16_t>(k);
    }
    return true;
}

// Takes ownership of the library and answers its number, counted from 1, or 0 when it is refused.
// A library stays registered even if none of its modules passes read_module.
uint16_t MacroCatalogue::add_library(std::string file, void* instance, std::unique_ptr<ModuleLibrary> library) {
    if (!library) return 0;
    int32_t count = library->no_modules();
    // The limit keeps the next number within 16 bits.
    if (count <= 0 || libraries_.size() >= 0xFFFF) return 0;
    const uint16_t number = static_cast<uint16_t>(libraries_.size() + 1);
    CatLibrary rec;
    rec.file = std::move(file);
    rec.instance = instance;
    rec.modules = static_cast<uint16_t>(std::min<int32_t>(count, 0xFFFF));
    rec.library = std::move(library);
    // The reference is to the object the unique_ptr owns, so it stays good when the record is
    // moved into the vector below.
    ModuleLibrary& lib = *rec.library;
    libraries_.push_back(std::move(rec));
    const int32_t walk = std::min<int32_t>(count, static_cast<int32_t>(kMaxModules));
    for (int32_t i = 0; i < walk && modules_.size() < kMaxModules; ++i) {
        Pending p;
        // A refused module is skipped and the walk goes on, so catalogue numbers and library
        // indexes can drift apart. If index 0 fails, index 1 becomes the first number given, and
        // library_of_module translates back.
        if (!read_module(lib, i, number, p)) continue;
        modules_.push_back(p.module);
        // Taken after the push, so the size is the new module's number counted from 1.
        const uint16_t mnum = static_cast<uint16_t>(modules_.size());
        const bool own = same_name(p.module.service, kMacOwnService);
        if (own) own_module_ = mnum;
        for (CatObject& o : p.objects) {
            o.module = mnum;
            o.builtin = -1;
            for (int s = 0; s < mtype::kBuiltinCount; ++s) {
                if (same_name(o.name, builtins_[s].name)) {
                    o.builtin = static_cast<int16_t>(s);
                    // Taken before the push, so this is a position counted from 0, unlike the
                    // numbers used elsewhere. As 0 is a valid position, `declared` tells whether
                    // the slot is linked at all.
                    builtins_[s].object = static_cast<uint16_t>(objects_.size());
                    builtins_[s].declared = true;
                    break;
                }
            }
            objects_.push_back(std::move(o));
        }
        for (CatVariable& v : p.variables) {
            v.module = mnum;
            variables_.push_back(std::move(v));
            // `v` has been moved from by now, so the test looks at the stored element. The size
            // after the push is its number.
            if (own && variables_.back().number == kStackNumber) stack_variable_ = static_cast<uint16_t>(variables_.size());
            if (own && variables_.back().number == kScratchNumber)
                scratch_variable_ = static_cast<uint16_t>(variables_.size());
        }
    }
    return number;
}

// The pointer goes into the vector and is good only until the next add_library or clear. The
// lookups for modules, objects and variables hand out copies instead.
int MacroCatalogue::library(uint16_t n, const CatLibrary** out) const {
    if (n == 0 || n > libraries_.size()) return 0;
    if (out) *out = &libraries_[n - 1];
    return 1;
}

int MacroCatalogue::module(uint16_t n, CatModule* out) const {
    if (n == 0 || n > modules_.size()) return 0;
    if (out) *out = modules_[n - 1];
    return 1;
}

// Replaces the whole entry. Its library and index must be kept as they were, because
// library_of_module finds the library through them.
int MacroCatalogue::write_module(uint16_t n, const CatModule& entry) {
    if (n == 0 || n > modules_.size()) return 0;
    modules_[n - 1] = entry;
    return 1;
}

uint16_t MacroCatalogue::next_module(uint16_t n, CatModule* out) const {
    // Starting from 0 gives the first module, and 0 comes back after the last. For 0xFFFF the sum
    // wraps to 0, which `module` refuses, so the walk ends there too. next_object and
    // next_variable work alike.
    return module(static_cast<uint16_t>(n + 1), out) ? static_cast<uint16_t>(n + 1) : 0;
}

uint16_t MacroCatalogue::module_by_service(std::string_view service) const {
    for (size_t i = 0; i < modules_.size(); ++i)
        if (same_name(modules_[i].service, service)) return static_cast<uint16_t>(i + 1);
    return 0;
}

int MacroCatalogue::object(uint16_t n, CatObject* out) const {
    if (n == 0 || n > objects_.size()) return 0;
    if (out) *out = objects_[n - 1];
    return 1;
}

// A positive code is an object number as it stands. Built-in types go through their slot, where 1
// is added to turn the position into a number, and fail while no module has declared them.
int MacroCatalogue::object_by_code(MacroTypeCode code, CatObject* out) const {
    if (code > 0) return object(static_cast<uint16_t>(code), out);
    for (const CatBuiltinType& b : builtins_)
        if (b.code == code) return b.declared ? object(static_cast<uint16_t>(b.object + 1), out) : 0;
    return 0;
}

uint16_t MacroCatalogue::next_object(uint16_t n, CatObject* out) const {
    return object(static_cast<uint16_t>(n + 1), out) ? static_cast<uint16_t>(n + 1) : 0;
}

uint16_t MacroCatalogue::object_by_name(std::string_view name) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (same_name(objects_[i].name, name)) return static_cast<uint16_t>(i + 1);
    return 0;
}

uint16_t MacroCatalogue::module_of_object(uint16_t n) const {
    return n == 0 || n > objects_.size() ? 0 : objects_[n - 1].module;
}

int MacroCatalogue::variable(uint16_t n, CatVariable* out) const {
    if (n == 0 || n > variables_.size()) return 0;
    if (out) *out = variables_[n - 1];
    return 1;
}

// Variable numbers are compared only within the given module, so two modules may use the same one.
uint16_t MacroCatalogue::variable_by_number(uint16_t module, uint32_t number) const {
    for (size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i].module == module && variables_[i].number == number) return static_cast<uint16_t>(i + 1);
    return 0;
}

uint16_t MacroCatalogue::next_variable(uint16_t n, CatVariable* out) const {
    return variable(static_cast<uint16_t>(n + 1), out) ? static_cast<uint16_t>(n + 1) : 0;
}

uint16_t MacroCatalogue::module_of_variable(uint16_t n) const {
    return n == 0 || n > variables_.size() ? 0 : variables_[n - 1].module;
}

// The first object of that name decides. One matched to a built-in type gives the built-in code,
// wherever it stands: "date" gives mtype::kDate, while an ordinary object in position 4 gives code
// 5.
MacroTypeCode MacroCatalogue::type_code(std::string_view name) const {
    if (name.empty()) return mtype::kNone;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!same_name(objects_[i].name, name)) continue;
        int16_t slot = objects_[i].builtin;
        return slot >= 0 ? builtins_[slot].code : static_cast<MacroTypeCode>(i + 1);
    }
    return mtype::kNone;
}

std::string MacroCatalogue::type_name(MacroTypeCode code) const {
    // Negative codes are named without the object list, so a built-in type has its name even when
    // no module declares it.
    if (code < 0) return std::string(MacTypeBuiltinName(code));
    CatObject o;
    return code > 0 && object(static_cast<uint16_t>(code), &o) ? o.name : std::string();
}

// Turns a catalogue module number into its library and the index the library itself uses for the
// module. The catalogue keeps ownership of the pointer.
ModuleLibrary* MacroCatalogue::library_of_module(uint16_t module, int32_t* index) const {
    if (module == 0 || module > modules_.size()) return nullptr;
    const CatModule& m = modules_[module - 1];
    if (m.library == 0 || m.library > libraries_.size()) return nullptr;
    if (index) *index = m.index;
    return libraries_[m.library - 1].library.get();
}

// Asks the library on each call, since the catalogue stores no functions. The function is found by
// its key here and by its position in MacCatFunctionAt.
int MacCatFunctionInfo(const MacroCatalogue& cat, uint16_t module, uint32_t key, CatFunction* out) {
    int32_t index;
    ModuleLibrary* lib = cat.library_of_module(module, &index);
    uint8_t rec[zmi::FunctionRecord::kSize] = {};
    // `index` is set only when a library was found, so the null test has to come first.
    if (!lib || !lib->function_desc(rec, index, key)) return 0;
    CatFunction f = MacCatReadFunction(rec);
    // The count is tested again because this is a fresh answer from the library, not the one seen
    // at registration.
    if (f.params > ZMI_MAX_PARAMS) return 0;
    if (out) *out = std::move(f);
    return 1;
}

int MacCatFunctionAt(const MacroCatalogue& cat, uint16_t module, int32_t position, CatFunction* out) {
    CatModule m;
    int32_t index;
    // Positions run from 0 to one below the count the module gave at registration.
    if (!cat.module(module, &m) || position < 0 || position >= m.functions) return 0;
    ModuleLibrary* lib = cat.library_of_module(module, &index);
    uint8_t rec[zmi::FunctionRecord::kSize] = {};
    if (!lib || !lib->function_id(rec, index, position)) return 0;
    CatFunction f = MacCatReadFunction(rec);
    if (f.params > ZMI_MAX_PARAMS) return 0;
    if (out) *out = std::move(f);
    return 1;
}

int MacCatFunctionParams(const MacroCatalogue& cat, uint16_t module, uint32_t key, CatFunction* function,
                         std::vector<CatParameter>* params) {
    CatFunction f;
    // Must come first: it supplies the parameter count and guarantees that it is at most
    // ZMI_MAX_PARAMS, so the loop below stays inside `recs`.
    if (!MacCatFunctionInfo(cat, module, key, &f)) return 0;
    int32_t index;
    ModuleLibrary* lib = cat.library_of_module(module, &index);
    uint8_t recs[ZMI_MAX_PARAMS * zmi::ParameterRecord::kSize] = {};
    if (!lib || !lib->function_params(recs, index, key)) return 0;
    std::vector<CatParameter> list;
    for (uint16_t i = 0; i < f.params; ++i) {
        list.push_back(MacCatReadParameter(recs + i * zmi::ParameterRecord::kSize));
        // A type name that no registered object bears gives kNone, and the parameter is still
        // listed.
        list.back().code = cat.type_code(list.back().type);
    }
    // Both outputs are optional and written only once everything has succeeded, so a failed call
    // leaves the caller's values as they were.
    if (function) *function = std::move(f);
    if (params) *params = std::move(list);
    return 1;
}
