// MKSAMPLE's --macro step: the sample macro of an installation.
#include <windows.h>

#include <cstdio>
#include <string>

#include "macro/engine/catalogue.h"
#include "macro/engine/env.h"
#include "macro/loader/moduleloader.h"
#include "platform/cvnworld.h"
#include "tools/mksample/samplemacro.h"

namespace mksample {

namespace {

constexpr char kSection[] = "Macro Manager";
constexpr size_t kMaxFilesPath = 80;   // what the macro manager reads of sFilesPath

int Fail(const std::string& text) {
    std::fprintf(stderr, "MKSAMPLE: %s\n", text.c_str());
    return 1;
}

}  // namespace

// Writes the macro first and touches the profile only when that succeeded.
int MacroMain(const std::string& path) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return Fail("not a valid path: " + path);
    MacroCatalogue catalogue;
    MacroEnv env;
    env.catalogue = &catalogue;
    env.report = [](const std::string& text) { std::fprintf(stderr, "MKSAMPLE: %s\n", text.c_str()); };
    // The modules are loaded into the catalogue before the macro is written and freed on success
    // and failure alike, before the result is looked at.
    MacroLoadModules(catalogue);
    std::string message;
    const bool written = WriteSampleMacro(env, full, &message);
    MacroFreeModules(catalogue);
    if (!written) return Fail(message);
    std::printf("%s\n", message.c_str());
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kSection, "sFilesPath", "", folder, sizeof folder);
    // The part before the last backslash: C:\MACROS\A.MAC gives C:\MACROS.
    const std::string dir(full, std::string(full).find_last_of('\\'));
    // A folder already in the profile is kept. One longer than kMaxFilesPath is left out without
    // an error, and the step still returns 0.
    if (!folder[0] && dir.size() <= kMaxFilesPath) {
        if (!WRITECVNPROFILESTRING(kSection, "sFilesPath", dir.c_str()))
            return Fail("cannot write the folder of macro files into the profile");
        std::printf("folder of macro files: %s\n", dir.c_str());
    }
    return 0;
}

}  // namespace mksample
