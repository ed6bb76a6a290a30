// The templates of a group edit: what the user typed into the cleared
// card's fields, applied to each selected record and its contacts.
// Window-free.
//
// A text template: exactly one double quote clears the field; a leading
// plus keeps the field's value and appends the rest; then "@@" puts one
// at sign and "@n" (n a field counted from 1, at most 76, not a date
// field) the value field n had before this edit, an invalid n nothing;
// the rest is appended as it stands. The value is cut at the field's
// length. A date template other than 0 replaces the field.
#pragma once

#include <cstddef>
#include <string>

#include "contact/card/logic/fieldmap.h"
#include "platform/cvndb.h"

namespace contact {

std::string GroupEditBuildValue(const std::string& templ, const std::string& current, const FieldValues& before,
                                size_t maxLength);

// Sets the record fields (contactFields false) or the contact fields of
// record and contact from the templates; before holds the values as they
// were. The number of fields set.
int GroupEditApplyTemplates(cvndb::RecordImage* tplRecord, cvndb::ContactImage* tplContact,
                            cvndb::RecordImage* record, cvndb::ContactImage* contact, const FieldValues& before,
                            bool contactFields, int level);

}  // namespace contact
