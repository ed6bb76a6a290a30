// The macro function table (see functiontable.h).
#include "contact/automation/logic/functiontable.h"

#include <algorithm>

namespace contact::automation {

namespace {

using A = FunctionAnswer;
using X = FunctionExtra;
using S = Service;

// first, last, entry, argument format, answer, extra value, show-list flag,
// service; in number order.
constexpr FunctionEntry kFunctions[] = {
    {1000, 1000, "MacroOpenCard", "s", A::kCard, X::kNone, 0, S::kCard},
    {1001, 1001, "MacroCloseCard", "c", A::kCode, X::kNone, 0, S::kCard},
    {1002, 1002, "MacroCloseAllCards", "", A::kCode, X::kNone, 0, S::kCard},
    {1003, 1003, "MacroOpenDatabase", "cs", A::kCode, X::kNone, 0, S::kCard},
    {1004, 1004, "MacroSelectDatabase", "s", A::kString, X::kNone, 0, S::kRecords},
    {1005, 1005, "MacroCopyDatabase", "ss", A::kCode, X::kNone, 0, S::kDbTools},
    {1006, 1006, "MacroMergeDatabase", "css", A::kCode, X::kNone, 0, S::kDbTools},
    {1007, 1007, "MacroBackupDatabase", "ss", A::kCode, X::kNone, 0, S::kDbTools},
    {1008, 1008, "MacroRestoreDatabase", "ss", A::kCode, X::kNone, 0, S::kDbTools},
    {1009, 1009, "MacroPurgeDatabase", "cs", A::kCode, X::kNone, 0, S::kDbTools},
    {1010, 1010, "MacroSaveSearchState", "c", A::kState, X::kNone, 0, S::kCard},
    {1011, 1011, "MacroRestoreSearchState", "c*", A::kCode, X::kNone, 0, S::kCard},
    {1012, 1012, "MacroCascadeCards", "", A::kCode, X::kNone, 0, S::kCard},
    {1013, 1013, "MacroArrangeIcons", "", A::kCode, X::kNone, 0, S::kCard},
    {1101, 1101, "MacroSearchSortField", "cis", A::kFlag, X::kShowList, 1, S::kRecords},
    {1102, 1102, "MacroSearchSelected", "c?", A::kFlag, X::kShowList, 1, S::kRecords},
    {1103, 1103, "MacroSearchTagged", "c", A::kFlag, X::kShowList, 1, S::kRecords},
    {1104, 1104, "MacroSearchUserTagged", "c", A::kFlag, X::kShowList, 1, S::kRecords},
    {1105, 1105, "MacroSearchKeyword", "cs", A::kFlag, X::kShowList, 1, S::kRecords},
    {1106, 1106, "MacroSearchSortField", "cis", A::kFlag, X::kShowList, 0, S::kRecords},
    {1107, 1107, "MacroSearchSelected", "c?", A::kFlag, X::kShowList, 0, S::kRecords},
    {1108, 1108, "MacroSearchTagged", "c", A::kFlag, X::kShowList, 0, S::kRecords},
    {1109, 1109, "MacroSearchUserTagged", "c", A::kFlag, X::kShowList, 0, S::kRecords},
    {1110, 1110, "MacroSearchKeyword", "cs", A::kFlag, X::kShowList, 0, S::kRecords},
    {1111, 1111, "MacroNextRecord", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1112, 1112, "MacroPreviousRecord", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1113, 1113, "MacroNextContact", "c", A::kCode, X::kNone, 0, S::kCard},
    {1114, 1114, "MacroPreviousContact", "c", A::kCode, X::kNone, 0, S::kCard},
    {1116, 1116, "MacroSearchOpenList", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1117, 1117, "MacroSearchUseList", "?", A::kCode, X::kNone, 0, S::kRecords},
    {1121, 1121, "MacroGetField", "ci", A::kString, X::kNone, 0, S::kCard},
    {1122, 1122, "MacroSetField", "cis", A::kCode, X::kNone, 0, S::kCard},
    {1124, 1124, "MacroNewRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1125, 1125, "MacroDeleteRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1126, 1126, "MacroNewContact", "c", A::kCode, X::kNone, 0, S::kCard},
    {1127, 1127, "MacroDeleteContact", "c", A::kCode, X::kNone, 0, S::kCard},
    {1128, 1128, "MacroCutRecord", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1129, 1129, "MacroCopyRecord", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1130, 1130, "MacroPasteRecord", "css", A::kNumber, X::kNone, 0, S::kRecords},
    {1131, 1131, "MacroAddKeyword", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1132, 1132, "MacroChangeKeyword", "css", A::kCode, X::kNone, 0, S::kNotes},
    {1133, 1133, "MacroDeleteKeyword", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1134, 1134, "MacroHasKeyword", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1135, 1135, "MacroCopySelected", "c", A::kNumber, X::kNone, 0, S::kRecords},
    {1136, 1136, "MacroWriteUserHistory", "cisss", A::kCode, X::kNone, 0, S::kCard},
    {1140, 1140, "MacroPlaceBookmark", "c", A::kCode, X::kNone, 0, S::kCard},
    {1141, 1141, "MacroGotoBookmark", "c", A::kCode, X::kNone, 0, S::kCard},
    {1142, 1142, "MacroTagRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1143, 1143, "MacroUntagRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1144, 1144, "MacroUserTagRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1145, 1145, "MacroUserUntagRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1146, 1146, "MacroTimerStart", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1147, 1147, "MacroTimerStop", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1148, 1148, "MacroTimerReset", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1149, 1149, "MacroMakePrimaryContact", "c", A::kCode, X::kNone, 0, S::kCard},
    {1150, 1150, "MacroOpenNotepad", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1151, 1151, "MacroCloseNotepad", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1152, 1152, "MacroGotoNotepad", "ci", A::kCode, X::kNone, 0, S::kNotes},
    {1153, 1153, "MacroNoteText", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1154, 1154, "MacroNoteNewLine", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1155, 1155, "MacroNoteStampInsert", "cdtss", A::kCode, X::kNone, 0, S::kNotes},
    {1156, 1156, "MacroNoteStampEdit", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1157, 1157, "MacroNoteDeleteEntry", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1158, 1158, "MacroNoteSort", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1159, 1159, "MacroNoteKeyword", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1160, 1160, "MacroNoteCut", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1161, 1161, "MacroNoteCopy", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1162, 1162, "MacroNotePaste", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1163, 1163, "MacroNoteRead", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1164, 1164, "MacroNoteWrite", "cs?i?", A::kCode, X::kNone, 0, S::kNotes},
    {1165, 1165, "MacroNotePrint", "c?i?", A::kCode, X::kNone, 0, S::kNotes},
    {1166, 1166, "MacroNoteViewFull", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1167, 1167, "MacroNoteViewHalf", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1168, 1168, "MacroNoteSearch", "cs", A::kCode, X::kNone, 0, S::kNotes},
    {1169, 1169, "MacroNoteSearchReplace", "css", A::kCode, X::kNone, 0, S::kNotes},
    {1170, 1170, "MacroNoteSpell", "c?i", A::kCode, X::kNone, 0, S::kNotes},
    {1171, 1171, "MacroNoteWordCount", "c", A::kNumber, X::kNone, 0, S::kNotes},
    {1180, 1197, "MacroNoteKey", "c?", A::kCode, X::kNumber, 0, S::kNotes},
    {1200, 1200, "MacroClipfileUpload", "css?", A::kNumber, X::kNone, 0, S::kRecords},
    {1201, 1201, "MacroClipfileDownload", "csss", A::kNumber, X::kNone, 0, S::kRecords},
    {1202, 1202, "MacroClipfileWipe", "s", A::kCode, X::kNone, 0, S::kRecords},
    {1203, 1203, "MacroClipfileCount", "s", A::kNumber, X::kNone, 0, S::kRecords},
    {1204, 1204, "MacroImport", "sssss", A::kCode, X::kNone, 0, S::kRecords},
    {1205, 1205, "MacroExport", "sss", A::kCode, X::kNone, 0, S::kRecords},
    {1210, 1210, "MacroViewSide", "ci", A::kCode, X::kNone, 0, S::kCard},
    {1220, 1220, "MacroRecSelAll", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1221, 1221, "MacroRecSelRestricted", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1222, 1222, "MacroRecSelCurrent", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1223, 1223, "MacroRecSelField", "ciss", A::kCode, X::kNone, 0, S::kRecords},
    {1224, 1224, "MacroRecSelKwdIncAll", "cis", A::kCode, X::kNone, 0, S::kRecords},
    {1225, 1225, "MacroRecSelKwdIncAny", "cis", A::kCode, X::kNone, 0, S::kRecords},
    {1226, 1226, "MacroRecSelKwdExcAny", "cis", A::kCode, X::kNone, 0, S::kRecords},
    {1227, 1227, "MacroRecSelKwdExcAll", "cis", A::kCode, X::kNone, 0, S::kRecords},
    {1228, 1228, "MacroRecSelNoteText", "cs", A::kCode, X::kNone, 0, S::kRecords},
    {1229, 1229, "MacroRecSelNoteNo", "ci?", A::kCode, X::kNone, 0, S::kRecords},
    {1230, 1230, "MacroRecSelContents", "cis", A::kCode, X::kNone, 0, S::kRecords},
    {1231, 1231, "MacroRecSelSortOrder", "c?i", A::kCode, X::kNone, 0, S::kRecords},
    {1232, 1232, "MacroRecSelTagged", "ci", A::kCode, X::kNone, 0, S::kRecords},
    {1233, 1233, "MacroRecSelUserTagged", "ci", A::kCode, X::kNone, 0, S::kRecords},
    {1234, 1234, "MacroRecSelReset", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1235, 1235, "MacroRecSelEdit", "cs", A::kCode, X::kNone, 0, S::kRecords},
    {1236, 1236, "MacroRecSelLoad", "cs", A::kCode, X::kNone, 0, S::kRecords},
    {1237, 1237, "MacroRecSelSave", "css", A::kCode, X::kNone, 0, S::kRecords},
    {1238, 1238, "MacroRecSelAllContacts", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1239, 1239, "MacroRecSelPrimaryContacts", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1240, 1240, "MacroRecSelSecondaryContacts", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1250, 1250, "MacroPrintReport", "", A::kCode, X::kNone, 0, S::kRecords},
    {1251, 1251, "MacroPrintLetter", "", A::kCode, X::kNone, 0, S::kRecords},
    {1252, 1252, "MacroPrintLabels", "", A::kCode, X::kNone, 0, S::kRecords},
    {1253, 1253, "MacroPrintFax", "", A::kCode, X::kNone, 0, S::kRecords},
    {1254, 1254, "MacroPrintEmail", "", A::kCode, X::kNone, 0, S::kRecords},
    {1300, 1300, "MacroGroupTag", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1301, 1301, "MacroGroupUntag", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1302, 1302, "MacroGroupInvertTags", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1303, 1303, "MacroGroupUserTag", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1304, 1304, "MacroGroupUserUntag", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1305, 1305, "MacroGroupInvertUserTags", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1306, 1306, "MacroGroupAddKeyword", "cs", A::kCode, X::kNone, 0, S::kRecords},
    {1307, 1307, "MacroGroupChangeKeyword", "css", A::kCode, X::kNone, 0, S::kRecords},
    {1308, 1308, "MacroGroupDeleteKeyword", "cs", A::kCode, X::kNone, 0, S::kRecords},
    {1310, 1310, "MacroGroupDelete", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1311, 1311, "MacroGroupCount", "c", A::kNumber, X::kNone, 0, S::kRecords},
    {1312, 1312, "MacroGroupEditStart", "c", A::kCode, X::kNone, 0, S::kRecords},
    {1313, 1313, "MacroEndEdit", "c?", A::kCode, X::kNone, 0, S::kCard},
    {1314, 1314, "MacroGroupAddNotes", "cis?", A::kNumber, X::kNone, 0, S::kRecords},
    {1315, 1315, "MacroActionResetTime", "c", A::kCode, X::kNone, 0, S::kNotes},
    {1400, 1400, "MacroModifyRecord", "c", A::kCode, X::kNone, 0, S::kCard},
    {1401, 1401, "MacroEndEdit", "c?", A::kCode, X::kNone, 0, S::kCard},
    {1402, 1404, "MacroFieldClipboard", "c", A::kCode, X::kNumber, 0, S::kCard},
    {1405, 1405, "MacroGotoField", "ci", A::kCode, X::kNone, 0, S::kCard},
    {1406, 1406, "MacroFieldText", "cs", A::kCode, X::kNone, 0, S::kCard},
    {1407, 1407, "MacroFieldLastEntry", "c", A::kCode, X::kNone, 0, S::kCard},
    {1408, 1408, "MacroFieldMenu", "c", A::kCode, X::kNone, 0, S::kCard},
    {1409, 1409, "MacroFieldClear", "c", A::kCode, X::kNone, 0, S::kCard},
    {1410, 1410, "MacroFieldMakeKeyword", "c", A::kCode, X::kNone, 0, S::kCard},
    {1411, 1414, "MacroFieldInsertStamp", "c", A::kCode, X::kNumber, 0, S::kCard},
    {1415, 1417, "MacroFieldCapitalise", "c", A::kCode, X::kNumber, 0, S::kCard},
    {1420, 1427, "MacroFieldKey", "c?", A::kCode, X::kNumber, 0, S::kCard},
    {1901, 1901, "MacroGetCardByNumber", "i", A::kCard, X::kNone, 0, S::kCard},
    {1902, 1902, "MacroGetDatabaseFile", "c", A::kString, X::kNone, 0, S::kCard},
    {1903, 1903, "MacroGetDatabaseDescription", "c", A::kString, X::kNone, 0, S::kCard},
    {1904, 1904, "MacroActivateCard", "c", A::kCard, X::kNone, 0, S::kCard},
    {1910, 1910, "MacroTimerElapsed", "c", A::kNumber, X::kNone, 0, S::kNotes},
    {1911, 1911, "MacroTimerRunning", "c", A::kFlag, X::kNone, 0, S::kNotes},
    {1920, 1920, "MacroActionStart", "c?ss", A::kCode, X::kNone, 0, S::kNotes},
    {1921, 1921, "MacroActionStop", "css", A::kCode, X::kNone, 0, S::kNotes},
    {1922, 1922, "MacroActionElapsed", "c", A::kNumber, X::kNone, 0, S::kNotes},
    {1923, 1923, "MacroActionRunning", "c", A::kFlag, X::kNone, 0, S::kNotes},
    {2000, 2003, nullptr, "", A::kCode, X::kNumber, 0, S::kFrame},
    {2004, 2004, "MacroGetToolbar", "", A::kToolbar, X::kNone, 0, S::kFrame},
};

}  // namespace

// The span covers the constant array itself, so nothing is copied and it stays valid for the whole
// run. Rows stand in ascending order and their ranges do not overlap, and FindFunction depends on
// both. A new row therefore needs a first above the last of the row before it, and a last below
// the first of the row after it. A number that stands alone has first equal to last. An entry name
// does not identify a row: MacroEndEdit serves both 1313 and 1401.
std::span<const FunctionEntry> FunctionTable() { return kFunctions; }

// A binary search over the range starts, followed by one check against the range end. A single row
// is tested in the end, so a row placed out of order could be missed, and of two overlapping rows
// only the one with the later start would be considered. The result points into the constant
// table: callers do not free it and may keep it, as PlanCall does in its plan. The full 32 bits
// are compared, so 66536 (1000 plus 65536) is not cut down to 1000 but lies past the last row and
// gets nullptr.
const FunctionEntry* FindFunction(uint32_t number) {
    // Finds the first row that starts after the number, so the row that may hold the number is the
    // one just before. For 1185 the search stops at the 1200 row, and the row before it serves
    // 1180 to 1197. A number equal to a start also stops one row further: 1200 stops at 1201, and
    // stepping back returns to 1200. With lower_bound it would stop at 1200 itself, and the step
    // back would pick the wrong row. The lambda takes the number first and the row second, which
    // is the order upper_bound passes them in.
    auto it = std::upper_bound(std::begin(kFunctions), std::end(kFunctions), number,
                               [](uint32_t n, const FunctionEntry& e) { return n < e.first; });
    // True for numbers below 1000, the lowest start in the table. There is no row before the
    // first, so this return must come ahead of the step back, which would otherwise leave the
    // array.
    if (it == std::begin(kFunctions)) return nullptr;
    // The end position is a valid starting point here. For 2004 and anything larger no row starts
    // later, so the search returns the end and this step lands on the last row.
    --it;
    // Catches the gaps between the ranges. 1115 has stepped back to the 1114 row and 1198 to the
    // row for 1180 to 1197; both numbers lie above last and so have no entry. The lower bound
    // needs no test, because the row reached starts at or below the number.
    return number <= it->last ? &*it : nullptr;
}

// The row and the number belong together: nothing here checks that the number lies in the row's
// range, so pass the row that FindFunction returned for the same number, as PlanCall does. The
// result alone does not show whether a row has an extra value, since 0 is also the show-list flag
// of 1106 to 1110; entry.extra tells the two cases apart.
uint16_t FunctionExtraValue(const FunctionEntry& entry, uint32_t number) {
    switch (entry.extra) {
    // The flag is what separates rows that are otherwise alike. 1101 and 1106 both name
    // MacroSearchSortField with the format cis, and they give 1 and 0. The number plays no part
    // for these rows.
    case FunctionExtra::kShowList: return entry.showList;
    // Rows that serve a range share one entry, and this value says which number of the range was
    // called: 1403 falls in the MacroFieldClipboard row for 1402 to 1404 and gives 1403. The cast
    // loses nothing for a number found in the table, whose highest is 2004. A number above 65535
    // would lose its upper bits, 66536 turning into 1000.
    case FunctionExtra::kNumber: return static_cast<uint16_t>(number);
    // Listed by name instead of under a default label, so that a compiler that warns about
    // unhandled enumerators points here when FunctionExtra gains a kind.
    case FunctionExtra::kNone: break;
    }
    // Reached for kNone, and also for a kind without a case above, so every path returns a value.
    return 0;
}

}  // namespace contact::automation
