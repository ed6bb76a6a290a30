// The macro document and its code store.
#include "macro/engine/document.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

// Keeps a macro's lines as packed records in one byte vector, with a second vector holding where
// each record starts. Inserting or deleting a line edits the bytes first and then shifts the
// offsets behind it by the record's size, so the two vectors agree again on return. Readers go
// through MacDocLockLine, whose pointer leads into the byte vector and may go stale at the next
// insert or delete. Reset and copy build a new document and assign it over the old one.
void MacroDocCounts::encode(uint8_t* p) const {
    using L = Layout;
    codec::put<L::Modules>(p, modules);
    codec::put<L::Objects>(p, objects);
    codec::put<L::Labels>(p, labels);
    codec::put<L::SysVars>(p, sysvars);
    codec::put<L::Variables>(p, variables);
    codec::put<L::Lines>(p, lines);
    codec::put<L::CodeBytes>(p, code_bytes);
}

// Needs 16 readable bytes at p. The narrowed fields are two bytes wide in Layout, so the casts
// lose nothing; the code size fills four bytes and is kept whole.
MacroDocCounts MacroDocCounts::decode(const uint8_t* p) {
    using L = Layout;
    MacroDocCounts c;
    c.modules = static_cast<uint16_t>(codec::get<L::Modules>(p));
    c.objects = static_cast<uint16_t>(codec::get<L::Objects>(p));
    c.labels = static_cast<uint16_t>(codec::get<L::Labels>(p));
    c.sysvars = static_cast<uint16_t>(codec::get<L::SysVars>(p));
    c.variables = static_cast<uint16_t>(codec::get<L::Variables>(p));
    c.lines = static_cast<uint16_t>(codec::get<L::Lines>(p));
    c.code_bytes = codec::get<L::CodeBytes>(p);
    return c;
}

MacroDocCounts MacDocGetCounts(const MacroDocument& doc) {
    MacroDocCounts c;
    c.modules = static_cast<uint16_t>(doc.modules.size());
    c.objects = static_cast<uint16_t>(doc.objects.size());
    c.labels = static_cast<uint16_t>(doc.labels.size());
    c.sysvars = static_cast<uint16_t>(doc.sysvars.size());
    c.variables = static_cast<uint16_t>(doc.variables.size());
    c.lines = static_cast<uint16_t>(doc.index.size());
    c.code_bytes = static_cast<uint32_t>(doc.code.size());
    return c;
}

// Recomputes where every line has to start and compares that with the index. With bodies of 2 and
// 0 bytes the index must be {0, 6} and the code 10 bytes long: `at` goes 0, 6, 10.
bool MacDocCheckStore(const std::vector<uint32_t>& index, const std::vector<uint8_t>& code) {
    if (index.size() > kMacMaxLines || code.size() > kMacMaxCode) return false;
    size_t at = 0;
    for (uint32_t off : index) {
        // `at` never passes code.size(), so the subtraction cannot wrap. The four head bytes must
        // be there before the body length is read from them.
        if (off != at || code.size() - at < 4) return false;
        size_t body = codec::get_u16(code.data(), at + 2);
        if (body > kMacMaxBody || code.size() - at - 4 < body) return false;
        at += 4 + body;
    }
    // Bytes left over after the last line fail the check, and an empty index passes only with
    // empty code.
    return at == code.size();
}

namespace {

// The invariants next to a changed line: its offset follows the line
// before it, the line after it follows it, the last line ends at the total.
bool store_holds_at(const MacroDocument& doc, size_t line) {
    const auto& ix = doc.index;
    auto end_of = [&](size_t i) { return size_t{ix[i]} + 4 + codec::get_u16(doc.code.data(), ix[i] + 2); };
    if (ix.empty()) return doc.code.empty();
    // Looks at a few records around the change, so the cost does not grow with the number of lines
    // as in MacDocCheckStore.
    if (ix[0] != 0 || end_of(ix.size() - 1) != doc.code.size()) return false;
    if (line < ix.size() && line > 0 && ix[line] != end_of(line - 1)) return false;
    if (line + 1 < ix.size() && ix[line + 1] != end_of(line)) return false;
    return true;
}

}  // namespace

void MacDocReset(MacroDocument& doc) {
    MacroEnv* env = doc.env;
    doc = MacroDocument(*env);
}

int MacDocCopy(MacroDocument& destination, const MacroDocument& source) {
    // Without this test a self-copy would lose its variables' values, file name and editing state.
    if (&destination == &source) return 1;
    try {
        // Built aside, so running out of memory leaves the destination as it was. It takes the
        // destination's environment, not the source's.
        MacroDocument d(*destination.env);
        d.modules = source.modules;
        d.objects = source.objects;
        d.labels = source.labels;
        d.sysvars = source.sysvars;
        d.variables = source.variables;
        for (MacVariable& v : d.variables) v.value = MacroValue{};
        d.index = source.index;
        d.code = source.code;
        d.description = source.description;
        d.help_line = source.help_line;
        d.password = source.password;
        destination = std::move(d);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int64_t MacDocLineOffset(const MacroDocument& doc, int line) {
    if (line < 0 || static_cast<size_t>(line) > doc.index.size()) return -1;
    // The position after the last line is valid here, which lets MacDocInsertLine append;
    // MacDocLockLine refuses it.
    if (static_cast<size_t>(line) == doc.index.size()) return static_cast<int64_t>(doc.code.size());
    return doc.index[static_cast<size_t>(line)];
}

int MacDocInsertLine(MacroDocument& doc, int line, uint16_t code, size_t body_length, const void* body) {
    int64_t at = MacDocLineOffset(doc, line);
    if (at < 0 || body_length > kMacMaxBody || (body_length && body == nullptr)) return -1;
    const size_t size = body_length + 4;
    if (doc.index.size() >= kMacMaxLines || doc.code.size() + size > kMacMaxCode) return -1;
    // Room first, so that the insertion itself cannot fail half-way.
    auto grow = [](auto& v, size_t need) {
        if (v.capacity() < need) v.reserve(std::max(need, 2 * v.capacity()));
    };
    try {
        grow(doc.code, doc.code.size() + size);
        grow(doc.index, doc.index.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    uint8_t head[4];
    codec::put_u16(head, 0, code);
    codec::put_u16(head, 2, static_cast<uint16_t>(body_length));
    const size_t o = static_cast<size_t>(at);
    doc.code.insert(doc.code.begin() + static_cast<std::ptrdiff_t>(o), head, head + 4);
    const uint8_t* b = static_cast<const uint8_t*>(body);
    doc.code.insert(doc.code.begin() + static_cast<std::ptrdiff_t>(o + 4), b, b + body_length);
    // Must run before the new offset goes in, or the new line's own entry would be shifted too.
    for (size_t i = static_cast<size_t>(line); i < doc.index.size(); ++i) doc.index[i] += static_cast<uint32_t>(size);
    doc.index.insert(doc.index.begin() + line, static_cast<uint32_t>(o));
    assert(store_holds_at(doc, static_cast<size_t>(line)));
    return line;
}

int MacDocInsertLineRecord(MacroDocument& doc, int line, const uint8_t* record, size_t available) {
    if (record == nullptr || available < 4) return -1;
    size_t body = codec::get_u16(record, 2);
    // The length inside the record is checked against the bytes at hand before the body is
    // touched; bytes beyond the record are ignored.
    if (available - 4 < body) return -1;
    return MacDocInsertLine(doc, line, codec::get_u16(record, 0), body, record + 4);
}

int MacDocDeleteLine(MacroDocument& doc, int line) {
    if (line < 0 || static_cast<size_t>(line) >= doc.index.size()) return 0;
    const size_t o = doc.index[static_cast<size_t>(line)];
    // Read before the erase, because the length is part of the bytes that go.
    const size_t size = 4 + codec::get_u16(doc.code.data(), o + 2);
    doc.code.erase(doc.code.begin() + static_cast<std::ptrdiff_t>(o),
                   doc.code.begin() + static_cast<std::ptrdiff_t>(o + size));
    doc.index.erase(doc.index.begin() + line);
    // The entry is already gone, so `line` now names the line that followed the deleted one.
    for (size_t i = static_cast<size_t>(line); i < doc.index.size(); ++i) doc.index[i] -= static_cast<uint32_t>(size);
    assert(store_holds_at(doc, line > 0 ? static_cast<size_t>(line - 1) : 0));
    return 1;
}

int MacDocLineCode(const MacroDocument& doc, int line) {
    const uint8_t* p = MacDocLockLine(doc, line);
    return p ? codec::get_u16(p, 0) : -1;
}

int MacDocLineLength(const MacroDocument& doc, int line) {
    const uint8_t* p = MacDocLockLine(doc, line);
    return p ? codec::get_u16(p, 2) : -1;
}

const uint8_t* MacDocLockLine(const MacroDocument& doc, int line) {
    if (line < 0 || static_cast<size_t>(line) >= doc.index.size()) return nullptr;
    return doc.code.data() + doc.index[static_cast<size_t>(line)];
}

uint8_t* MacDocLockLine(MacroDocument& doc, int line) {
    return const_cast<uint8_t*>(MacDocLockLine(static_cast<const MacroDocument&>(doc), line));
}

int MacDocCopyLine(const MacroDocument& doc, int line, uint8_t* buffer) {
    const uint8_t* p = MacDocLockLine(doc, line);
    if (p == nullptr || buffer == nullptr) return 0;
    std::memcpy(buffer, p, 4 + codec::get_u16(p, 2));
    return 1;
}
