// In-memory dialog templates for the library's own small dialogs, so that
// the DLL needs no resource script.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cvntools {

class DialogTemplate {
public:
    // A modal frame with a caption and the shell dialog font; sizes in
    // dialog units.
    DialogTemplate(const std::string& caption, int width, int height);
    // Predefined control classes.
    enum Class : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };
    void Add(Class cls, int id, const std::string& text, DWORD style, int x, int y, int cx, int cy);
    // The finished template; valid while this object lives.
    const DLGTEMPLATE* Get();

private:
    void Align();
    void PutWord(WORD w);
    void PutText(const std::string& text);
    std::vector<WORD> words_;
    size_t countAt_ = 0;
};

}  // namespace cvntools
