// Loads zmi_*.dll libraries by full path into the module catalogue.
#include "macro/loader/moduleloader.h"

#include <windows.h>

#include "platform/cvnfile.h"
#include "platform/cvnworld.h"

namespace {

// A loaded library: its entries, freed with it.
class LoadedLibrary : public ZmiProcLibrary {
public:
    LoadedLibrary(HMODULE module, const ZmiEntryPoints& entries) : ZmiProcLibrary(entries), module_(module) {}
    // The entry pointers lead into this module, so none of them may be called once the object is
    // gone.
    ~LoadedLibrary() override { FreeLibrary(module_); }

private:
    HMODULE module_;
};

template <class T>
T entry(HMODULE m, const char* name) {
    // The step through void* lets one function pointer type become another without a compiler
    // warning. A missing entry stays null.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}
template <class T>
T entry(HMODULE m, int ordinal) {
    // An ordinal travels in the low word of the name pointer, which is how GetProcAddress tells it
    // from a name.
    return entry<T>(m, MAKEINTRESOURCEA(ordinal));
}

bool load_one(MacroCatalogue& cat, const std::string& path) {
    // With a full path this flag makes the library's own dependencies be searched from its folder
    // instead of the program's.
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m == nullptr) return false;
    ZmiEntryPoints e;
    e.no_modules = entry<ZmiNoModulesProc>(m, "CvnNoModules");
    e.module_info = entry<ZmiModuleInfoProc>(m, ZMI_ORD_MODULEINFO);
    e.object_info = entry<ZmiObjectInfoProc>(m, ZMI_ORD_OBJECTINFO);
    e.variable_info = entry<ZmiVariableInfoProc>(m, ZMI_ORD_VARIABLEINFO);
    e.function_desc = entry<ZmiFunctionDescProc>(m, ZMI_ORD_FUNCTIONDESC);
    e.function_id = entry<ZmiFunctionIdProc>(m, ZMI_ORD_FUNCTIONID);
    e.function_params = entry<ZmiFunctionParamsProc>(m, ZMI_ORD_FUNCTIONPARAMS);
    if (e.no_modules == nullptr) {
        FreeLibrary(m);
        return false;
    }
    // The catalogue owns the library from here and frees it when it is
    // left out.
    return cat.add_library(path, m, std::make_unique<LoadedLibrary>(m, e)) != 0;
}

}  // namespace

int MacroLoadModulesFrom(MacroCatalogue& cat, const std::string& folder) {
    char dir[MAX_PATH];
    // Leaves room for the terminator: 259 characters fit, and 260 are refused instead of being cut
    // by the copy.
    if (folder.size() >= sizeof dir) return 0;
    lstrcpynA(dir, folder.c_str(), sizeof dir);
    if (!FIXPATH(dir, sizeof dir)) return 0;
    // The pattern is appended directly, so the folder must end in a backslash after FIXPATH.
    std::string pattern = std::string(dir) + "zmi_*.dll";
    CvnFileFind find;
    int kept = 0;
    for (BOOL more = FILEFINDFIRST(pattern.c_str(), &find); more; more = FILEFINDNEXT(&find)) {
        // A folder whose name fits the pattern is not a library.
        if (find.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (load_one(cat, find.path)) ++kept;
    }
    return kept;
}

int MacroLoadModules(MacroCatalogue& cat) {
    char dir[MAX_PATH];
    if (!GETCVNPROGRAMPATH(dir, sizeof dir)) dir[0] = 0;
    if (dir[0]) MacroLoadModulesFrom(cat, dir);
    return 1;
}

void MacroFreeModules(MacroCatalogue& cat) { cat.clear(); }
