/*
 * Builds the caption of a numbered check box: notepad 2 named "R&D" gives "&3 R&&D".
 */
#include "contact/records/logic/restrictions.h"

namespace contact {

std::string NotepadLabel(int notepad, const std::string& name) {
    std::string out = notepad == 9 ? "1&0 " : "&" + std::to_string(notepad + 1) + " ";
    for (char ch : name) {
        out += ch;
        if (ch == '&') out += '&';
    }
    return out;
}

}  // namespace contact
