// The module catalogue: everything a macro can call, convert or read,
// gathered from the macro module libraries (platform/zmi.h).
//
// Four tables, each numbered from 1 in registration order: libraries,
// modules, object types and system variables. Functions and their
// parameters are not copied: every lookup asks the library again. A type
// name resolves only through the object types the modules declare: an
// object type whose name is a built-in type name ("STRING" ...) stands for
// that built-in type and gives its negative code, any other gives its
// object number, an undeclared name gives 0.
//
// A library reaches the catalogue as a ModuleLibrary: in the Windows tree
// the loader (macro/loader) wraps the entries of a zmi_*.dll found in the
// program directory; tests hand in libraries of their own. Everything a
// library fills is read through the codec layouts of platform/zmi.h with a
// NUL forced at each text field's end. A module is left out whole when its
// record cannot be read, its service name is empty or longer than 8
// characters, its object types or system variables would pass what their
// tables hold, or one of its functions has more than 5 parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "macro/engine/value.h"
#include "platform/zmi.h"

// One library as the catalogue calls it. Each record entry gets a zero-
// filled buffer of the record's full size and answers true when it filled it.
class ModuleLibrary {
public:
    virtual ~ModuleLibrary() = default;
    virtual int32_t no_modules() = 0;
    virtual bool module_info(uint8_t* entry, int32_t module) = 0;
    virtual bool object_info(uint8_t* entry, int32_t module, int32_t position) = 0;
    virtual bool variable_info(uint8_t* entry, int32_t module, int32_t position) = 0;
    virtual bool function_desc(uint8_t* record, int32_t module, uint32_t key) = 0;
    virtual bool function_id(uint8_t* record, int32_t module, int32_t position) = 0;
    virtual bool function_params(uint8_t* records, int32_t module, uint32_t key) = 0;
};

// A library whose entries are function pointers (a loaded DLL, or a module
// linked in); a missing entry answers 0.
struct ZmiEntryPoints {
    ZmiNoModulesProc no_modules = nullptr;
    ZmiModuleInfoProc module_info = nullptr;
    ZmiObjectInfoProc object_info = nullptr;
    ZmiVariableInfoProc variable_info = nullptr;
    ZmiFunctionDescProc function_desc = nullptr;
    ZmiFunctionIdProc function_id = nullptr;
    ZmiFunctionParamsProc function_params = nullptr;
};
class ZmiProcLibrary : public ModuleLibrary {
public:
    explicit ZmiProcLibrary(const ZmiEntryPoints& entries) : e_(entries) {}
    int32_t no_modules() override { return e_.no_modules ? e_.no_modules() : 0; }
    bool module_info(uint8_t* p, int32_t m) override { return e_.module_info && e_.module_info(p, m); }
    bool object_info(uint8_t* p, int32_t m, int32_t i) override { return e_.object_info && e_.object_info(p, m, i); }
    bool variable_info(uint8_t* p, int32_t m, int32_t i) override {
        return e_.variable_info && e_.variable_info(p, m, i);
    }
    bool function_desc(uint8_t* p, int32_t m, uint32_t k) override {
        return e_.function_desc && e_.function_desc(p, m, k);
    }
    bool function_id(uint8_t* p, int32_t m, int32_t i) override { return e_.function_id && e_.function_id(p, m, i); }
    bool function_params(uint8_t* p, int32_t m, uint32_t k) override {
        return e_.function_params && e_.function_params(p, m, k);
    }

private:
    ZmiEntryPoints e_;
};

struct CatLibrary {
    std::string file;              // as the directory search gave it
    void* instance = nullptr;      // the loaded library (the loader's)
    uint16_t modules = 0;          // as the library describes them
    std::unique_ptr<ModuleLibrary> library;
};

// Conversations of a module during a run (0 = closed).
enum CatConversation { kConvCommand, kConvEvent, kConvFunction, kConvObject, kConvVariable, kConvCount };

struct CatModule {
    uint16_t index = 0;            // within its library
    uint32_t program = 0;          // program number, 0 = start by file name
    std::string program_file;
    std::string title;
    std::string service;           // DDE service, the module's name in files
    uint16_t flags = 0;            // bit 0: the server needs a signed-in user
    uint16_t objects = 0;
    uint16_t variables = 0;
    uint16_t functions = 0;
    uint16_t library = 0;          // library number
    uint16_t set_up = 0;
    uintptr_t conversations[kConvCount] = {};
};

struct CatObject {
    uint16_t index = 0;            // within its module
    std::string name;
    std::string title;
    uint16_t module = 0;
    int16_t builtin = -1;          // slot in the built-in type table, -1 none
};

struct CatVariable {
    uint16_t index = 0;
    uint32_t number = 0;           // the number a VARIABLE request sends
    std::string name;
    std::string type;              // type name
    uint16_t module = 0;
};

struct CatFunction {
    uint32_t key = 0;
    std::string name;
    std::string description;
    std::string result;            // result type name
    std::string result_text;
    std::string flags_text;
    uint16_t params = 0;           // 0 to 5
};

struct CatParameter {
    std::string type;
    std::string name;
    std::string default_text;
    MacroTypeCode code = mtype::kNone;
};

// A row of the built-in type table.
struct CatBuiltinType {
    MacroTypeCode code;
    std::string_view name;
    uint16_t object = 0;           // 0-based position of the declaring object type
    bool declared = false;
};

class MacroCatalogue {
public:
    // What the tables hold (64 KB blocks of the records of platform/zmi.h).
    static constexpr size_t kMaxModules = 65536 / zmi::ModuleRecord::kSize;
    static constexpr size_t kMaxObjects = 65536 / zmi::ObjectRecord::kSize;
    static constexpr size_t kMaxVariables = 65536 / zmi::VariableRecord::kSize;

    MacroCatalogue();
    MacroCatalogue(const MacroCatalogue&) = delete;
    MacroCatalogue& operator=(const MacroCatalogue&) = delete;

    // Registers a library and its modules; answers the library's number,
    // or 0 when it describes none (it is then not kept).
    uint16_t add_library(std::string file, void* instance, std::unique_ptr<ModuleLibrary> library);
    // Drops every library and table (the libraries' owners free them).
    void clear();

    size_t library_count() const { return libraries_.size(); }
    size_t module_count() const { return modules_.size(); }
    size_t object_count() const { return objects_.size(); }
    size_t variable_count() const { return variables_.size(); }

    // Lookups by 1-based number copy the record out and answer 1, or 0 for
    // a number outside the table. next_* copy record n + 1 and answer n + 1,
    // or 0 past the end (walk from 0).
    int library(uint16_t n, const CatLibrary** out) const;
    int module(uint16_t n, CatModule* out) const;
    int write_module(uint16_t n, const CatModule& entry);
    uint16_t next_module(uint16_t n, CatModule* out) const;
    uint16_t module_by_service(std::string_view service) const;
    int object(uint16_t n, CatObject* out) const;
    int object_by_code(MacroTypeCode code, CatObject* out) const;
    uint16_t next_object(uint16_t n, CatObject* out) const;
    uint16_t object_by_name(std::string_view name) const;   // without regard to case
    uint16_t module_of_object(uint16_t n) const;
    int variable(uint16_t n, CatVariable* out) const;
    uint16_t variable_by_number(uint16_t module, uint32_t number) const;
    uint16_t next_variable(uint16_t n, CatVariable* out) const;
    uint16_t module_of_variable(uint16_t n) const;

    // Type code of a type name (without regard to case); 0 when undeclared.
    MacroTypeCode type_code(std::string_view name) const;
    // The name a macro file gives a type: the built-in name, or the object
    // type's name; empty when the catalogue has none.
    std::string type_name(MacroTypeCode code) const;
    const CatBuiltinType& builtin(int slot) const { return builtins_[slot]; }

    // The own module (service CVNMACRO) and the numbers of its system
    // variables 990 and 991; 0 when there is none.
    uint16_t own_module() const { return own_module_; }
    uint16_t stack_variable() const { return stack_variable_; }
    uint16_t scratch_variable() const { return scratch_variable_; }

    // Function records, asked from the library every time.
    ModuleLibrary* library_of_module(uint16_t module, int32_t* index) const;

private:
    struct Pending;
    bool read_module(ModuleLibrary& lib, int32_t index, uint16_t library_number, Pending& out) const;

    std::vector<CatLibrary> libraries_;
    std::vector<CatModule> modules_;
    std::vector<CatObject> objects_;
    std::vector<CatVariable> variables_;
    CatBuiltinType builtins_[mtype::kBuiltinCount];
    uint16_t own_module_ = 0;
    uint16_t stack_variable_ = 0;
    uint16_t scratch_variable_ = 0;
};

// Reads a function record by its key (ordinal 16; the key's high 16 bits
// are 0 when it comes from a code line). 1, or 0.
int MacCatFunctionInfo(const MacroCatalogue& cat, uint16_t module, uint32_t key, CatFunction* out);
// The function at a position below the module's number of functions
// (ordinal 17). 1, or 0.
int MacCatFunctionAt(const MacroCatalogue& cat, uint16_t module, int32_t position, CatFunction* out);
// The function's record (ordinal 16) and its parameters (ordinal 18), each
// with its type code. 1, or 0 (also for more than 5 parameters).
int MacCatFunctionParams(const MacroCatalogue& cat, uint16_t module, uint32_t key, CatFunction* function,
                         std::vector<CatParameter>* params);

// Reads the records a library fills (NUL at each text field's end).
CatModule MacCatReadModule(uint8_t* entry);
CatObject MacCatReadObject(uint8_t* entry);
CatVariable MacCatReadVariable(uint8_t* entry);
CatFunction MacCatReadFunction(uint8_t* record);
CatParameter MacCatReadParameter(uint8_t* record);

// Service name of the macro manager's own module.
inline constexpr std::string_view kMacOwnService = "CVNMACRO";
