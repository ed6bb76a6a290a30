// In-memory dialog templates (DLGTEMPLATE followed by DLGITEMTEMPLATEs).
#include "platform/cvntools/dlgtemplate_win.h"

#include <cstring>

namespace cvntools {

// Builds a dialog template as one growing array of 16-bit words. The constructor writes the
// header, the empty menu and class, the caption and the font; each Add appends a control and
// raises the header's control count in place; Get pads the array and returns its address. Growing
// can move the array, so fetch the pointer again after any later Add.
DialogTemplate::DialogTemplate(const std::string& caption, int width, int height) {
    DLGTEMPLATE t = {};
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = static_cast<short>(width);
    t.cy = static_cast<short>(height);
    words_.resize(sizeof t / sizeof(WORD));
    std::memcpy(words_.data(), &t, sizeof t);
    // Kept as an index because growth would leave a pointer dangling. cdit follows two DWORDs:
    // byte 8, so word 4.
    countAt_ = offsetof(DLGTEMPLATE, cdit) / sizeof(WORD);
    PutWord(0);  // no menu
    PutWord(0);  // the dialog class
    PutText(caption);
    PutWord(8);  // point size of the font
    PutText("MS Shell Dlg");
}

void DialogTemplate::Align() {
    if (words_.size() % 2) words_.push_back(0);  // DWORD boundary
}

void DialogTemplate::PutWord(WORD w) { words_.push_back(w); }

void DialogTemplate::PutText(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // A failed conversion still leaves one zero word, an empty string, so the fields after it keep
    // their place.
    std::vector<WCHAR> wide(n > 0 ? static_cast<size_t>(n) : 1, 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    for (WCHAR c : wide) words_.push_back(static_cast<WORD>(c));
}

void DialogTemplate::Add(Class cls, int id, const std::string& text, DWORD style, int x, int y, int cx,
                         int cy) {
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = static_cast<short>(x);
    item.y = static_cast<short>(y);
    item.cx = static_cast<short>(cx);
    item.cy = static_cast<short>(cy);
    item.id = static_cast<WORD>(id);
    size_t at = words_.size();
    words_.resize(at + sizeof item / sizeof(WORD));
    std::memcpy(words_.data() + at, &item, sizeof item);
    // 0xFFFF says that the next word is a predefined class number, not the start of a class name.
    PutWord(0xFFFF);
    PutWord(cls);
    PutText(text);
    PutWord(0);  // no creation data
    ++words_[countAt_];
}

const DLGTEMPLATE* DialogTemplate::Get() {
    Align();
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
}

}  // namespace cvntools
