// Advise links on CVNINFO: the list of advised items the program keeps,
// and which items a change announces, in their order.
//
// The list keeps the items that begin with "fieldinfo", "cfieldinfo" or
// "address" (each once, compared without regard to case) and only grows;
// every advise in CF_TEXT is accepted, the others being served by the
// announcements below.
//
// A change of the whole record announces "fieldinfo", then "dialnumbers"
// (a failure of either ends the notice), then every listed item (all are
// announced whatever fails). A change of field n announces "fieldinfo" and
// n + 1, then "fieldinfo" and the name of each role the field has, in the
// role order; the first failure ends it. The field names announce alike
// with "fieldname"; for all of them "fieldname" first, then each field 0 to
// 75 as above. A database change announces "dbdesc", then "dbfile".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "contact/automation/logic/infoitems.h"

namespace contact::automation {

class AdviseList {
public:
    // True when the item was added (false: kept already or not listed).
    bool Add(std::string_view item);
    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// The field of each role, -1 for none.
using RoleFields = std::array<int, kFieldRoleCount>;

struct Announcement {
    std::string item;
    bool endsOnFailure = true;
    bool wholeRecord = false;  // the "fieldinfo" item of the whole record
};

// field -1: the whole record.
std::vector<Announcement> FieldChangeAnnouncements(int field, const RoleFields& roles, const AdviseList& list);
std::vector<Announcement> FieldNameAnnouncements(int field, const RoleFields& roles);
std::vector<Announcement> DatabaseAnnouncements();

}  // namespace contact::automation
