// What the notepad and history restriction dialogs show: notepad check box
// labels and the history kind boxes with their bits. Window-free.
#pragma once

#include <cstdint>
#include <string>

namespace contact {

// "&1 " .. "&9 " and "1&0 " for notepads 0-9, then the name with every
// ampersand doubled so that it shows as itself.
std::string NotepadLabel(int notepad, const std::string& name);

// The history kind check boxes (control id, bit of the kinds word).
struct HistoryKindBox {
    int id;
    uint16_t bit;
};
constexpr HistoryKindBox kHistoryKindBoxes[] = {
    {1151, 0x0001}, {1152, 0x0002}, {1153, 0x0004}, {1154, 0x0008}, {1155, 0x0010},
    {1156, 0x0020}, {1157, 0x0040}, {1159, 0x0080}, {1160, 0x0100}, {1161, 0x0200},
};

}  // namespace contact
