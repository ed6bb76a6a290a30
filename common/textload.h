// TextLoad: the text of a string-table id through a ten-slot cache.
//
// Each slot holds one id and its text (at most 255 characters). A hit
// returns the slot's text; a miss loads the string into the least recently
// used slot (on equal use the later slot is taken, so a fresh cache fills
// slot 9 first). A missing id gives an empty text and still takes a slot.
// A returned pointer stays valid until ten other ids have been loaded after
// it. One cache per program (the first TextCache made by TextLoad), one
// thread.
#pragma once

#include <windows.h>

#include <cstdint>

// Loads string `id` into `text` (size bytes); returns the length, 0 when none.
typedef int (*TextLoaderProc)(void* data, UINT id, char* text, int size);

class TextCache {
public:
    static constexpr int kSlots = 10;
    static constexpr int kTextSize = 257;

    // By default the strings come from the module's string table with LoadStringA.
    explicit TextCache(HINSTANCE module = nullptr);
    TextCache(TextLoaderProc loader, void* data);

    const char* Load(UINT id);

    // The slot holding id, -1 when none (for tests).
    int SlotOf(UINT id) const;

private:
    struct Slot {
        uint32_t lastUse = 0;
        UINT id = 0;
        char text[kTextSize] = {};
    };

    static int LoadFromModule(void* data, UINT id, char* text, int size);

    Slot slots_[kSlots];
    uint32_t counter_ = 0;
    TextLoaderProc loader_;
    void* data_;
};

// The program's cache over its own string table (or the module given to
// TextLoadSetInstance before the first TextLoad).
const char* TextLoad(UINT id);
void TextLoadSetInstance(HINSTANCE module);
