// Buffers for the note tests: a page file in a scratch folder, widths of
// 1 (or as given), and the text as a string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contact/card/tests/testdb.h"
#include "contact/notes/logic/notebuffer.h"

namespace notetest {

using Scratch = cardtest::ScratchFolder;

// A buffer with no chain, in insert mode; display: rows and wrap width.
inline std::unique_ptr<notes::NoteBuffer> MakeBuffer(const Scratch& s, bool display = false, int wrap = 1000,
                                                     int rows = 10) {
    auto b = std::make_unique<notes::NoteBuffer>();
    notes::NoteBufferPlainWidths(*b);
    b->page_name = s.file("page" + std::to_string(reinterpret_cast<uintptr_t>(b.get())));
    notes::NotePageFileCreate(*b);
    b->insert_mode = true;
    b->chain_broken = true;
    b->has_display = display;
    b->wrap_width = wrap;
    b->rows = rows;
    return b;
}

// The whole text; leaves the caret at the end of it.
inline std::string WholeText(notes::NoteBuffer& b) {
    notes::NoteBufferGotoStart(b);
    std::string out;
    for (int guard = 0; guard < 100000; ++guard) {
        out.append(reinterpret_cast<const char*>(b.text.data()) + b.caret, b.length - b.caret);
        b.caret = b.length;
        b.caret_offset = b.window_start + static_cast<int32_t>(b.length);
        if (!notes::NoteBufferMoreBelow(b)) break;
        if (b.length > notes::kPageOutAt) notes::NoteBufferPageOutTop(b);
        if (!notes::NoteBufferPageInBottom(b)) break;
    }
    return out;
}

inline std::string Stamp(int32_t date, int16_t time, const std::string& user, const std::string& name) {
    std::string s(40, '\0');
    s[0] = 12;
    for (int i = 0; i < 4; ++i) s[1 + i] = static_cast<char>(date >> (8 * i));
    s[5] = static_cast<char>(time);
    s[6] = static_cast<char>(time >> 8);
    s.replace(7, user.size(), user);
    s.replace(15, name.size(), name);
    s[39] = 13;
    return s;
}

}  // namespace notetest
