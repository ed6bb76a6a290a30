// MDICLIENT: the program's own copy of the system's MDI client class (with
// double-clicks); every message goes to the system's procedure.
#include "macro/frame/program.h"

namespace zmacro {

extern "C" LRESULT CALLBACK MACROMDIWNDPROC(HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(Program().systemMdiProc, client, msg, wParam, lParam);
}

}  // namespace zmacro
