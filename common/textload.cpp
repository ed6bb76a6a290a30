// The string-table cache of a program (see textload.h).
#include "common/textload.h"

#include <cassert>

// One pass over the slots serves both outcomes: Load either returns at a match or leaves the loop
// knowing which slot to refill through the loader. A single counter stamps each use, and a stamp
// of 0 marks a slot never used. TextLoad reaches the same code through one program-wide cache.
TextCache::TextCache(HINSTANCE module)
    : loader_(&TextCache::LoadFromModule), data_(module)
{
}

TextCache::TextCache(TextLoaderProc loader, void* data) : loader_(loader), data_(data)
{
    assert(loader != nullptr);
}

int TextCache::LoadFromModule(void* data, UINT id, char* text, int size)
{
    HINSTANCE module = static_cast<HINSTANCE>(data);
    if (module == nullptr)
        module = GetModuleHandleA(nullptr);
    return LoadStringA(module, id, text, size);
}

const char* TextCache::Load(UINT id)
{
    int oldest = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (slots_[i].id == id && slots_[i].lastUse != 0) {
            slots_[i].lastUse = ++counter_;
            return slots_[i].text;
        }
        // With <= a tie goes to the later slot: all stamps 0 gives slot 9, then 8.
        if (slots_[i].lastUse <= slots_[oldest].lastUse)
            oldest = i;
    }
    Slot& slot = slots_[oldest];
    slot.lastUse = ++counter_;
    slot.id = id;
    slot.text[0] = '\0';
    // 256 characters with the NUL: at most 255 of text.
    int n = loader_(data_, id, slot.text, kTextSize - 1);
    if (n < 0)
        n = 0;
    if (n > kTextSize - 2)
        n = kTextSize - 2;
    slot.text[n] = '\0';
    return slot.text;
}

int TextCache::SlotOf(UINT id) const
{
    for (int i = 0; i < kSlots; ++i)
        if (slots_[i].lastUse != 0 && slots_[i].id == id)
            return i;
    return -1;
}

namespace {

HINSTANCE g_module = nullptr;

TextCache& ProgramCache()
{
    // Built at the first call, which copies g_module; setting the module later changes nothing
    // here.
    static TextCache cache(g_module);
    return cache;
}

}  // namespace

const char* TextLoad(UINT id)
{
    return ProgramCache().Load(id);
}

void TextLoadSetInstance(HINSTANCE module)
{
    g_module = module;
}
