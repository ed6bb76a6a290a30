/*
 * Fills macro menus, turns them into the bytes of a menu file and back, and answers what a menu
 * needs while it is shown: the result of a choice, the item a hot key reaches and the selection
 * after a move. The functions work on the caller's menu and keep nothing between calls. Item texts
 * are held to 127 characters, so each 128-byte file field keeps its last byte for a NUL.
 */
#include "macro/run/logic/menu.h"

#include <cctype>
#include <cstring>

namespace {

std::string Cut(std::string_view s) {
    return std::string(s.substr(0, kMacMenuTextMax));
}

char Capital(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The hot-key letter of an item text, 0 when none.
char HotKeyOf(const std::string& text) {
    // The bound leaves a '&' at the very end without effect, and the extra step over "&&" keeps
    // its second '&' from marking the letter after it: "A&&B&c" gives 'C'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return Capital(text[i + 1]);
    }
    return 0;
}

}  // namespace

bool MacMenuAdd(MacroMenu& menu, std::string_view text, std::string_view value) {
    if (menu.items.size() >= kMacMenuMaxItems) return false;
    menu.items.push_back({Cut(text), Cut(value)});
    return true;
}

std::vector<uint8_t> MacMenuWriteFile(const MacroMenu& menu) {
    using H = MacMenuFileHeader;
    using I = MacMenuFileItem;
    const size_t count = menu.items.size();
    std::vector<uint8_t> out(H::kSize + count * I::kSize, 0);
    std::memcpy(out.data() + H::Signature::offset, kMacMenuSignature, sizeof kMacMenuSignature);
    codec::put<H::Version>(out.data(), kMacMenuVersion);
    codec::put<H::Count>(out.data(), static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = out.data() + H::kSize + i * I::kSize;
        // Cut again because `items` is public and can be filled without MacMenuAdd.
        codec::put_text<I::Text>(p, Cut(menu.items[i].text));
        codec::put_text<I::Value>(p, Cut(menu.items[i].value));
    }
    return out;
}

MacMenuReadError MacMenuReadFile(const uint8_t* data, size_t size, MacroMenu& menu) {
    using H = MacMenuFileHeader;
    using I = MacMenuFileItem;
    if (data == nullptr || size < H::kSize) return MacMenuReadError::kShort;
    if (std::memcmp(data + H::Signature::offset, kMacMenuSignature, sizeof kMacMenuSignature - 1) != 0)
        return MacMenuReadError::kSignature;
    if (codec::get<H::Version>(data) != kMacMenuVersion) return MacMenuReadError::kVersion;
    const size_t count = codec::get<H::Count>(data);
    if (count > kMacMenuMaxItems) return MacMenuReadError::kTooMany;
    // The size check above keeps the subtraction from wrapping. 361 bytes leave 300, room for one
    // whole item, so a count of 2 is refused; surplus bytes at the end are accepted.
    if ((size - H::kSize) / I::kSize < count) return MacMenuReadError::kItemsMissing;
    std::vector<MacMenuItem> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + H::kSize + i * I::kSize;
        // get_text stops at the field's end: the last byte reads as a NUL.
        items.push_back({codec::get_text(p, I::Text::offset, I::Text::width - 1),
                         codec::get_text(p, I::Value::offset, I::Value::width - 1)});
    }
    menu.items = std::move(items);
    return MacMenuReadError::kNone;
}

std::string MacMenuResult(const MacroMenu& menu, size_t index) {
    if (index >= menu.items.size()) return {};
    if (!menu.items[index].value.empty()) return menu.items[index].value;
    return std::to_string(index + 1);
}

MacMenuHotKey MacMenuFindHotKey(const MacroMenu& menu, int selection, char key) {
    MacMenuHotKey found;
    const int count = static_cast<int>(menu.items.size());
    const char wanted = Capital(key);
    // Items without a hot key answer 0, so a key of 0 would match all of them.
    if (count == 0 || wanted == 0) return found;
    // Starting at step 1 visits the selected item last. The second remainder brings a negative
    // index back into range: selection -3 of 3 items gives -2, then 1.
    for (int step = 1; step <= count; ++step) {
        const int i = ((selection + step) % count + count) % count;
        if (HotKeyOf(menu.items[static_cast<size_t>(i)].text) != wanted) continue;
        if (found.first < 0) found.first = i;
        ++found.matches;
    }
    return found;
}

int MacMenuWrapSelection(int selection, int count) {
    if (count <= 0) return 0;
    if (selection < 0) return count - 1;
    if (selection >= count) return 0;
    return selection;
}
