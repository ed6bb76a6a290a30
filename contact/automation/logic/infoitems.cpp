// CVNINFO item names and the address template (see infoitems.h).
#include "contact/automation/logic/infoitems.h"

#include "common/talk.h"

namespace contact::automation {

namespace {

// Resolves CVNINFO item names and composes address text. ParseInfoItem takes the first matching
// row of kItems and turns the rest of the name into a role or a zero-based index; ComposeAddress
// walks a template and pulls field texts through AddressFields. Neither keeps state between calls.
// The role names must stay in FieldRole order, because RoleName and ParseInfoItem convert between
// position and enumerator by a cast.
constexpr const char* kRoleNames[kFieldRoleCount] = {"company", "name", "phone", "fax", "email", "telex", "appointment"};

struct ItemName {
    const char* name;
    InfoItem item;
    bool prefix;
};
// The first match wins, so a prefix row hides any later row whose name begins with the same text.
constexpr ItemName kItems[] = {
    {"fieldinfo", InfoItem::kFieldInfo, true},
    {"fieldname", InfoItem::kFieldName, true},
    {"fieldtype", InfoItem::kFieldType, true},
    {"cfieldinfo", InfoItem::kComposedInfo, true},
    {"cfieldname", InfoItem::kComposedName, true},
    {"address", InfoItem::kAddress, true},
    {"firstkey", InfoItem::kFirstKey, false},
    {"nextkey", InfoItem::kNextKey, false},
    {"firsthistory", InfoItem::kFirstHistory, false},
    {"nexthistory", InfoItem::kNextHistory, false},
    {"firstnote", InfoItem::kFirstNote, true},
    {"notename", InfoItem::kNoteName, true},
    {"nextnote", InfoItem::kNextNote, false},
    {"dbdesc", InfoItem::kDbDesc, false},
    {"dbfile", InfoItem::kDbFile, false},
    {"dblink", InfoItem::kDbLink, false},
    {"prorecno", InfoItem::kProRecNo, false},
    {"conrecno", InfoItem::kConRecNo, false},
    {"proid", InfoItem::kProId, false},
    {"conid", InfoItem::kConId, false},
    {"ispublictagged", InfoItem::kIsPublicTagged, false},
    {"isusertagged", InfoItem::kIsUserTagged, false},
    {"isprimary", InfoItem::kIsPrimary, false},
    {"dialnumbers", InfoItem::kDialNumbers, false},
    {"norecs", InfoItem::kNoRecs, false},
    {"status", InfoItem::kStatus, false},
};

// The number of a suffix's leading digits (0 without), held below any range.
int LeadingNumber(std::string_view s) {
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // Digits stop counting once n has six of them: "1234567" stays at 123456. That cannot
        // overflow an int and is still outside every range IndexIn is given.
        if (n < 100000) n = n * 10 + (c - '0');
    }
    return n;
}

// n within [first, last] as an index from 0, else -1.
int IndexIn(int n, int first, int last) { return n >= first && n <= last ? n - first : -1; }

std::optional<AddressPart> Selector(char c) {
    switch (c) {
    case '1': return AddressPart::kLine1;
    case '2': return AddressPart::kLine2;
    case 'C': case 'c': return AddressPart::kCity;
    case 'S': case 's': return AddressPart::kState;
    case 'P': case 'p': return AddressPart::kPostalCode;
    case 'K': case 'k': return AddressPart::kCountry;
    default: return std::nullopt;
    }
}

bool IsSelectorChar(char c) { return c == '<' || c == '>' || c == '|'; }

}  // namespace

const char* RoleName(FieldRole role) { return kRoleNames[static_cast<int>(role)]; }

InfoRequest ParseInfoItem(std::string_view name) {
    InfoRequest r;
    for (const auto& it : kItems) {
        std::string_view n = it.name;
        if (it.prefix ? !(name.size() >= n.size() && talk::SameName(name.substr(0, n.size()), n))
                      : !talk::SameName(name, n))
            continue;
        r.item = it.item;
        // The suffix is a view into the caller's name, so the request must not outlive that text.
        if (it.prefix) r.suffix = name.substr(n.size());
        break;
    }
    switch (r.item) {
    case InfoItem::kFieldInfo:
    case InfoItem::kFieldName:
    case InfoItem::kFieldType:
        if (r.suffix.empty()) {
            r.all = true;
            break;
        }
        for (int i = 0; i < kFieldRoleCount; ++i)
            if (talk::SameName(r.suffix, kRoleNames[i])) r.role = static_cast<FieldRole>(i);
        // A role leaves index at -1, so role has to be tested before index. "12abc" gives index
        // 11; "0" and "abc" both read 0 and give -1.
        if (!r.role) r.index = IndexIn(LeadingNumber(r.suffix), 1, kInfoFieldCount);
        break;
    case InfoItem::kComposedInfo:
    case InfoItem::kComposedName:
        if (r.suffix.empty()) r.all = true;
        else r.index = IndexIn(LeadingNumber(r.suffix), 1, kComposedTextCount);
        break;
    // Counts from 0 while "notename" counts from 1: "firstnote9" and "notename10" both give index
    // 9. Without digits "firstnote" means notepad 0, but "notename" gives -1.
    case InfoItem::kFirstNote: r.index = IndexIn(LeadingNumber(r.suffix), 0, kNotepadCount - 1); break;
    case InfoItem::kNoteName: r.index = IndexIn(LeadingNumber(r.suffix), 1, kNotepadCount); break;
    default: break;
    }
    return r;
}

std::optional<std::string> ComposeAddress(std::string_view tmpl, const AddressFields& fields) {
    if (tmpl.empty()) return std::nullopt;
    size_t begin = 0;
    int depth = 0;
    if (tmpl.front() == '(') {
        begin = 1;
        depth = 1;
    }
    size_t end = tmpl.size();
    // For "(a(b)c)d" the inner pair takes depth to 2 and back to 1, the next ")" sets end to 6,
    // and "a(b)c" is composed.
    for (size_t i = begin; i < tmpl.size(); ++i) {
        if (tmpl[i] == '(') {
            ++depth;
        } else if (tmpl[i] == ')' && depth-- == 1) {
            end = i;
            break;
        }
    }

    constexpr size_t kRoom = 126;
    std::string answer, pending;
    bool onLine = false;
    auto addPending = [&](char c) {
        if (pending.size() < kRoom) pending += c;
    };
    for (size_t i = begin; i < end; ++i) {
        const char c = tmpl[i];
        if (c == '/') {
            // At 125 pending characters the two-character break still fits and makes 127; at 126
            // it is left out.
            if (onLine && pending.size() < kRoom) pending += "\r\n";
            onLine = false;
        } else if (IsSelectorChar(c) && i + 1 < end) {
            const char s = tmpl[++i];
            if (IsSelectorChar(s)) {
                addPending(s);
                onLine = true;
            } else if (auto part = Selector(s)) {
                // Pending text is written before the field is looked up, so in "<1, <C" the comma
                // and blank stay even when the city is empty.
                answer += pending;
                pending.clear();
                bool mail = c == '>';
                if (c == '|') {
                    auto line1 = fields.Text(AddressPart::kLine1, true);
                    mail = line1 && !line1->empty();
                }
                auto text = fields.Text(*part, mail);
                if (text && !text->empty()) {
                    answer += *text;
                    onLine = true;
                }
            }
            // Any other character after a selector is dropped with it.
        } else if (c == ' ' || c == '_') {
            if (onLine) addPending(' ');
        } else {
            addPending(c);
            onLine = true;
        }
    }
    if (answer.empty()) answer = " ";
    return answer;
}

}  // namespace contact::automation
