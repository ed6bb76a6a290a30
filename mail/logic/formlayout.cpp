/*
 * Decides which controls an item form has and computes their rectangles. FormLayout picks
 * ComposedLayout or StoredLayout for the rows above the text, and both hand the phone rows to
 * PhoneRows. Each returns the bottom of its last row, from which the text control takes the
 * remaining height. The rectangles are collected in placing order through one Placer and then
 * sorted into the order of FormControls.
 */
#include "mail/logic/formlayout.h"

#include <algorithm>

namespace zmail {

namespace {

constexpr int kButtonRow = 22;
constexpr int kFirstRow = 28;

// Merge notes count as composed too.
bool Composed(const FormShape& s) { return s.formKind != kFormStored; }

// Appends rectangles to a vector it does not own, which must outlive it. Negative sizes become 0,
// so right and bottom never fall short of left and top.
class Placer {
public:
    explicit Placer(std::vector<FormRect>& out) : out_(out) {}
    void Put(int id, int x, int y, int width, int height) {
        out_.push_back({id, x, y, x + std::max(width, 0), y + std::max(height, 0)});
    }

private:
    std::vector<FormRect>& out_;
};

// The caller, company and phone row with the flag row under it; answers the
// bottom of the flag row.
int PhoneRows(Placer& p, const FormMeasures& m, int y, int fieldWidth, int h) {
    // Relies on the caller, company and phone ids being consecutive, as the flag loop does on its
    // four.
    for (int i = 0; i < 3; ++i) p.Put(kCtlCaller + i, 5 + i * (fieldWidth + 5), y, fieldWidth, h);
    y += h + 4;
    int sum = 0;
    for (int w : m.flags) sum += w + 20;
    // Width 400 with labels 60, 50, 40, 55 gives sum 285 and gap 33, so the last flag ends at 389.
    // In a narrow window the gap stops at 0 and the flags run past the edge instead of
    // overlapping.
    int gap = std::max(0, (m.width - 15 - sum) / 3);
    int x = 5;
    for (int i = 0; i < 4; ++i) {
        p.Put(kCtlPleaseCall + i, x, y, m.flags[i] + 20, h);
        x += m.flags[i] + 20 + gap;
    }
    return y + h;
}

int ComposedLayout(Placer& p, const FormShape& s, const FormMeasures& m, int h) {
    const int W = m.width;
    const int receiptWidth = m.receipt + 20;
    const int b = std::max(0, (W - receiptWidth - 10) / 3);
    p.Put(kCtlAttachments, 0, 0, b, kButtonRow);
    p.Put(kCtlSend, b, 0, b, kButtonRow);
    p.Put(kCtlSave, 2 * b, 0, b, kButtonRow);
    p.Put(kCtlReceipt, 3 * b + 5, 0, receiptWidth, kButtonRow);
    const int L = std::max({m.to, m.cc, m.bcc}) + 6;
    // Fields start at L + 10 and end at W - 5.
    const int A = W - L - 15;
    int y = kFirstRow;
    if (s.formKind != kFormMerge) {
        p.Put(kCtlToButton, 5, y, L, h);
        p.Put(kCtlTo, L + 10, y, A, h);
    }
    // The step is taken for a merge note as well, so its Cc row stays where other composed forms
    // have it.
    y += h + 4;
    if (!s.phone) {
        p.Put(kCtlCcButton, 5, y, L, h);
        p.Put(kCtlCc, L + 10, y, A, h);
        y += h + 4;
        p.Put(kCtlBccButton, 5, y, L, h);
        p.Put(kCtlBcc, L + 10, y, A, h);
        y += h + 4;
        p.Put(kCtlSubject, m.subject + 10, y, W - m.subject - 15, h);
        return y + h;
    }
    // Two buttons of width L and two fields share this row; the second field also ends at W - 5,
    // or a pixel earlier when the division drops a remainder.
    const int half = (A - L - 10) / 2;
    p.Put(kCtlCcButton, 5, y, L, h);
    p.Put(kCtlCc, L + 10, y, half, h);
    const int bccX = L + 10 + half + 5;
    p.Put(kCtlBccButton, bccX, y, L, h);
    p.Put(kCtlBcc, bccX + L + 5, y, half, h);
    y += h + m.lineHeight + 4;
    // The wider label sets the width, so the button fits both "Link" and "Unlink".
    const int K = std::max(m.link, m.unlink) + 6;
    const int bottom = PhoneRows(p, m, y, (A + L - K - 10) / 3, h);
    // PhoneRows advanced its own copy of y, so this is still the caller row: the button starts a
    // third above it and ends level with its fields.
    p.Put(kCtlLink, W - K - 5, y - h / 3, K, 4 * h / 3);
    return bottom;
}

int StoredLayout(Placer& p, const FormShape& s, const FormMeasures& m, int h) {
    const int W = m.width;
    const int ids[5] = {s.source == 0 ? kCtlList : kCtlNext, s.source == 0 ? kCtlNext : kCtlPrevious,
                        s.source == 0 ? kCtlPrevious : kCtlAttachments, s.source == 0 ? kCtlAttachments : kCtlSave,
                        kCtlDelete};
    // The remainder goes one pixel each to the leftmost buttons: 503 gives 101, 101, 101, 100,
    // 100, leaving no strip at the right.
    const int each = W / 5, wider = W % 5;
    for (int i = 0, x = 0; i < 5; ++i) {
        int w = each + (i < wider ? 1 : 0);
        p.Put(ids[i], x, 0, w, kButtonRow);
        x += w;
    }
    const int L = std::max(m.to, m.cc), S = std::max(m.sender, m.date);
    // S is kept free before the right-hand fields for the wider of the sender and date labels.
    const int M = (W - L - 15 - S - 10) / 2;
    const int rightX = L + 10 + M + S + 10;
    int y = kFirstRow;
    p.Put(kCtlTo, L + 10, y, M, h);
    p.Put(kCtlSender, rightX, y, M, h);
    y += h + 4;
    p.Put(kCtlCc, L + 10, y, M, h);
    p.Put(kCtlDate, rightX, y, M, h);
    y += h + 4;
    if (!s.phone) {
        p.Put(kCtlSubject, m.subject + 10, y, W - m.subject - 15, h);
        return y + h;
    }
    return PhoneRows(p, m, y + m.lineHeight, (W - 20) / 3, h);
}

}  // namespace

// The sequence of add calls is the result's order, so moving a line changes the Tab order.
std::vector<int> FormControls(const FormShape& s) {
    const bool composed = Composed(s), stored = !composed;
    std::vector<int> ids;
    auto add = [&](bool on, int id) {
        if (on) ids.push_back(id);
    };
    add(stored && s.source == 0, kCtlList);
    add(stored, kCtlNext);
    add(stored, kCtlPrevious);
    add(true, kCtlAttachments);
    add(composed || s.source != 0, kCtlSave);
    add(stored, kCtlDelete);
    add(composed, kCtlSend);
    add(composed, kCtlReceipt);
    add(s.formKind == kFormComposed, kCtlToButton);
    add(s.formKind != kFormMerge, kCtlTo);
    add(stored, kCtlSender);
    add(composed, kCtlCcButton);
    add(true, kCtlCc);
    add(stored, kCtlDate);
    add(composed, kCtlBccButton);
    add(composed, kCtlBcc);
    add(!s.phone, kCtlSubject);
    for (int id : {kCtlCaller, kCtlCompany, kCtlPhone}) add(s.phone, id);
    add(s.phone && composed, kCtlLink);
    for (int id : {kCtlPleaseCall, kCtlReturned, kCtlUrgent, kCtlWillCall}) add(s.phone, id);
    add(true, kCtlText);
    return ids;
}

std::vector<FormRect> FormLayout(const FormShape& s, const FormMeasures& m) {
    std::vector<FormRect> placed;
    Placer p(placed);
    const int h = 3 * m.lineHeight / 2;
    int bottom = Composed(s) ? ComposedLayout(p, s, m, h) : StoredLayout(p, s, m, h);
    const int textTop = bottom + 6;
    p.Put(kCtlText, 0, textTop, m.width, m.height - textTop);
    // In the order of the controls.
    std::vector<FormRect> out;
    // An id that is listed but not placed, or placed but not listed, drops out here, so a new
    // control needs both.
    for (int id : FormControls(s))
        if (const FormRect* r = FindFormRect(placed, id)) out.push_back(*r);
    return out;
}

// The pointer refers into the given vector and is valid as long as that element stays in place.
const FormRect* FindFormRect(const std::vector<FormRect>& layout, int id) {
    for (const FormRect& r : layout)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace zmail
