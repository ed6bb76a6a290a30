// Advise links and announcements (see advise.h).
#include "contact/automation/logic/advise.h"

#include "common/talk.h"

namespace contact::automation {

namespace {

// Builds the ordered lists of items to announce when a record, a field, the field names or the
// database change. AddFieldItems makes the part for one field, and both field functions share it
// with a stem of their own. An AdviseList matters only to the whole-record case, where the items
// it has kept follow the two fixed ones.
bool StartsWith(std::string_view item, std::string_view prefix) {
    return item.size() >= prefix.size() && talk::SameName(item.substr(0, prefix.size()), prefix);
}

// "<stem><n + 1>", then "<stem><role>" for each role of field n.
void AddFieldItems(std::vector<Announcement>& out, std::string_view stem, int field, const RoleFields& roles) {
    // Fields count from 0 here but from 1 in item names, so field 4 with stem "fieldinfo" gives
    // "fieldinfo5".
    out.push_back({std::string(stem) + std::to_string(field + 1)});
    // A field with two roles gets two more items. A role without a field holds -1 and matches
    // nothing, as callers pass only fields from 0 up.
    for (int r = 0; r < kFieldRoleCount; ++r)
        if (roles[static_cast<size_t>(r)] == field)
            out.push_back({std::string(stem) + RoleName(static_cast<FieldRole>(r))});
}

}  // namespace

bool AdviseList::Add(std::string_view item) {
    if (!StartsWith(item, "fieldinfo") && !StartsWith(item, "cfieldinfo") && !StartsWith(item, "address"))
        return false;
    for (const std::string& kept : items_)
        if (talk::SameName(kept, item)) return false;
    items_.emplace_back(item);
    return true;
}

std::vector<Announcement> FieldChangeAnnouncements(int field, const RoleFields& roles, const AdviseList& list) {
    std::vector<Announcement> out;
    if (field >= 0) {
        AddFieldItems(out, "fieldinfo", field, roles);
        return out;
    }
    out.push_back({"fieldinfo", true, true});
    out.push_back({"dialnumbers"});
    for (const std::string& item : list.items()) out.push_back({item, false});
    return out;
}

std::vector<Announcement> FieldNameAnnouncements(int field, const RoleFields& roles) {
    std::vector<Announcement> out;
    if (field >= 0) {
        AddFieldItems(out, "fieldname", field, roles);
        return out;
    }
    out.push_back({"fieldname"});
    for (int f = 0; f < kInfoFieldCount; ++f) AddFieldItems(out, "fieldname", f, roles);
    return out;
}

std::vector<Announcement> DatabaseAnnouncements() { return {{"dbdesc", false}, {"dbfile"}}; }

}  // namespace contact::automation
