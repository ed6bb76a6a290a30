// Running a modal dialog of record selection under its help context.
#include <windows.h>

#include "common/textload.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

INT_PTR RecordsDialogRun(const char* name, HWND parent, DLGPROC proc, LPARAM param, DWORD helpContext) {
    HANDLE help = Program().helpStack;
    if (help) PUSHHELPCONTEXT(help, helpContext);
    INT_PTR r = DialogBoxParamA(Program().instance, name, parent, proc, param);
    if (help) POPHELPCONTEXT(help);
    if (r == -1) _OOPS(TextLoad(IDS_NO_DIALOG), name);
    return r;
}

}  // namespace contact
