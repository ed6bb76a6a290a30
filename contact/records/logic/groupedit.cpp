/*
 * Works out new field values from the templates of a group edit and stores them in one record or
 * contact. GroupEditApplyTemplates goes through the fields of the level, gets each text from
 * GroupEditBuildValue and stores it; dates are stored directly. An empty template leaves its field
 * alone.
 */
#include "contact/records/logic/groupedit.h"

#include <cctype>

namespace contact {

// With current "info", "+@@home" gives "info@home". An at sign counts only at the start or right
// after the plus; later ones are plain text.
std::string GroupEditBuildValue(const std::string& templ, const std::string& current, const FieldValues& before,
                                size_t maxLength) {
    if (templ == "\"") return {};
    std::string out;
    size_t at = 0;
    if (!templ.empty() && templ[0] == '+') {
        out = current;
        at = 1;
    }
    if (at < templ.size() && templ[at] == '@') {
        if (at + 1 < templ.size() && templ[at + 1] == '@') {
            out += '@';
            at += 2;
        } else {
            size_t end = at + 1;
            int n = 0;
            // Stops once n passes kFieldCount, so a long run of digits cannot overflow it.
            while (end < templ.size() && std::isdigit(static_cast<unsigned char>(templ[end])) && n <= kFieldCount)
                n = n * 10 + (templ[end++] - '0');
            if (n >= 1 && n <= kFieldCount && !FieldIsDate(n - 1)) out += before.Text(n - 1);
            at = end;
        }
    }
    out += templ.substr(at);
    if (out.size() > maxLength) out.resize(maxLength);
    return out;
}

int GroupEditApplyTemplates(cvndb::RecordImage* tplRecord, cvndb::ContactImage* tplContact,
                            cvndb::RecordImage* record, cvndb::ContactImage* contact, const FieldValues& before,
                            bool contactFields, int level) {
    FieldValues tpl, now;
    FieldMapPointers(tplRecord, tplContact, &tpl);
    int set = 0;
    for (int f = 0; f < FieldsOfLevel(level); ++f) {
        if (FieldInContact(f) != contactFields || !tpl.at[f]) continue;
        if (FieldIsDate(f)) {
            const int32_t day = tpl.Day(f);
            if (day != 0 && FieldStoreDay(record, contact, f, day)) ++set;
            continue;
        }
        const std::string templ = tpl.Text(f);
        if (templ.empty()) continue;
        FieldMapPointers(record, contact, &now);
        // References read before, not now: "@2" in field 1 and "@1" in field 2 swap the two
        // values.
        const std::string value =
            GroupEditBuildValue(templ, now.Text(f), before, static_cast<size_t>(FieldMaxLength(f, level)));
        FieldUnmapPointers(record, contact, &now);
        if (FieldStoreValue(record, contact, f, value.c_str())) ++set;
    }
    FieldUnmapPointers(tplRecord, tplContact, &tpl);
    return set;
}

}  // namespace contact
