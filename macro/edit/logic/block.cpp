// Blocks of lines (block.h).
#include "macro/edit/logic/block.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "macro/edit/logic/lineedit.h"
#include "macro/engine/reftables.h"
#include "macro/frame/logic/linetext.h"

namespace zmacro {

namespace {

// Works on finished counts only: it runs after the last line is in, since an entry still at 0
// before that might be named by a later line. Survivors keep their order but move to new
// positions.
template <class T>
void DropUnnamed(std::vector<T>& table) {
    table.erase(std::remove_if(table.begin(), table.end(), [](const T& e) { return e.count == 0; }), table.end());
}

// Keeps the entries themselves, so that ids in the copied records still find them when
// MacEditInsertCopy counts their references again.
template <class T>
void ZeroCounts(std::vector<T>& table) {
    for (T& e : table) e.count = 0;
}

}  // namespace

bool MacBlockRange(const MacroDocument& doc, int* lo, int* hi) {
    const int n = static_cast<int>(doc.line_count());
    if (doc.block_selected) {
        *lo = std::min<int>(doc.anchor_line, doc.current_line);
        *hi = std::min(std::max<int>(doc.anchor_line, doc.current_line), n);
        return *lo < *hi;
    }
    if (doc.current_line < 0 || doc.current_line >= n) return false;
    *lo = doc.current_line;
    *hi = doc.current_line + 1;
    return true;
}

int MacBlockCopy(const MacroDocument& source, int lo, int hi, MacroDocument& target) {
    // The reset comes before the range check, so a bad range also leaves an empty target. Source
    // and target must therefore be two different documents.
    MacDocReset(target);
    if (lo < 0 || hi > static_cast<int>(source.line_count()) || lo >= hi) return 0;
    try {
        // The source's tables without its lines and texts.
        MacroDocument block(*source.env);
        if (!MacDocCopy(block, source)) return 0;
        block.index.clear();
        block.code.clear();
        block.description.clear();
        block.help_line.clear();
        block.password.clear();
        ZeroCounts(block.modules);
        ZeroCounts(block.objects);
        ZeroCounts(block.labels);
        ZeroCounts(block.sysvars);
        ZeroCounts(block.variables);
        for (int i = 0; lo + i < hi; ++i)
            if (!MacEditInsertCopy(block, i, source, lo + i)) return 0;
        DropUnnamed(block.modules);
        DropUnnamed(block.objects);
        DropUnnamed(block.labels);
        DropUnnamed(block.sysvars);
        DropUnnamed(block.variables);
        MacLabelsShift(block, 0, -lo);
        // Each inserted line set this flag; a fresh store starts unmodified.
        block.modified = false;
        block.label_cache = 0;
        target = std::move(block);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int MacBlockPaste(MacroDocument& target, const MacroDocument& source) {
    const int k = static_cast<int>(source.line_count());
    const int p = std::clamp<int>(target.current_line, 0, static_cast<int>(target.line_count()));
    if (target.line_count() + source.line_count() > kMacMaxLines ||
        target.code.size() + source.code.size() > kMacMaxCode) {
        MacEditReport(target, kTextCannotInsert);
        return 0;
    }
    // The optional lets the copy be built inside the try and still outlive it. If it fails,
    // nothing in the target has changed yet.
    std::optional<MacroDocument> saved;
    try {
        saved.emplace(target);
    } catch (const std::bad_alloc&) {
        MacEditReport(target, kTextCannotInsert);
        return 0;
    }
    // Any refusal from here on puts the target back as it was.
    bool whole = false;
    try {
        // After the merge the target's own labels and the store's share one table, so the ids
        // present beforehand are noted now to tell them apart later.
        std::vector<int16_t> before;
        for (const MacLabel& l : target.labels) before.push_back(l.id);
        target.current_line = static_cast<int16_t>(p);
        MacroMergeTables translation = MacRefMergeCreate(MacDocGetCounts(source));
        // Must precede the insertions, which translate their ids through the tables filled here.
        whole = MacRefMerge(target, source, translation) != 0;
        if (!whole) MacEditReport(target, kTextCannotInsert);
        for (int i = 0; whole && i < k; ++i) whole = MacEditInsertTranslated(target, p + i, source, i, translation) != 0;
        if (whole) {
            for (MacLabel& l : target.labels)
                if (l.line >= p && std::find(before.begin(), before.end(), l.id) != before.end())
                    l.line = static_cast<int16_t>(l.line + k);
        }
    } catch (const std::bad_alloc&) {
        whole = false;
        MacEditReport(target, kTextCannotInsert);
    }
    if (!whole) {
        target = std::move(*saved);
        return 0;
    }
    target.current_line = static_cast<int16_t>(p);
    if (k) target.modified = true;
    return 1;
}

int MacBlockDeleteLines(MacroDocument& doc, int lo, int hi) {
    int result = 0;
    for (int n = hi - lo; n > 0; --n) {
        result = MacEditDeleteLine(doc, lo);
        if (!result) break;
        MacLabelsLineDeleted(doc, lo);
    }
    doc.block_selected = false;
    doc.current_line = static_cast<int16_t>(std::clamp<int>(lo, 0, static_cast<int>(doc.line_count())));
    return result;
}

int MacBlockListing(MacroDocument& doc, int lo, int hi, HMEMBUF buf) {
    if (!buf || lo < 0 || lo >= hi || hi > static_cast<int>(doc.line_count())) return 0;
    for (int line = lo; line < hi; ++line) {
        char number[16];
        std::snprintf(number, sizeof number, "%.4d:\t", line + 1);
        _BPUTS(buf, number);
        MacDescriptor label;
        if (MacLabelAtLine(doc, line, &label)) _BPUTS(buf, ("{" + label.name + "}\t").c_str());
        else _BPUTC(buf, '\t');
        MacPutLine(buf, doc, line);
        _BPUTS(buf, "\r\n");
    }
    return 1;
}

}  // namespace zmacro
