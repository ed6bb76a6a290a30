// The clipboard formats of the contact program, registered at start-up.
#include <windows.h>

#include "common/talk.h"
#include "contact/card/program.h"
#include "contact/records/records.h"

namespace contact {

void ClipRegisterFormats() {
    ContactProgram& p = Program();
    RegisterClipboardFormatA(talk::kClipboardFormat);
    RegisterClipboardFormatA("CVNNOTES");
    RegisterClipboardFormatA("CVNRECORDS");
    p.linkFormat = RegisterClipboardFormatA("Link");
    RegisterClipboardFormatA("CSV");
}

}  // namespace contact
