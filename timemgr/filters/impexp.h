// Import and export through filter libraries: the records that move
// between a filter run and the calendar, and each mapping rule between a
// FilterRecord (platform/ztfilter.h) and the store's records. The
// libraries themselves are loaded and driven by impexp_win.h.
// Window-free: built natively too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"

namespace timemgr {

// A filter run as the moves see it: Next fills a FilterRecord block (the
// filter's import entry; false when it has no more), Take hands one over
// (the export entry).
class FilterPort {
public:
    virtual ~FilterPort() = default;
    virtual bool Next(uint8_t* record) = 0;
    virtual void Take(const uint8_t* record) = 0;
};

// The appointment of an imported record: confirmed, its dates and times
// after the rules (a default date for date 0, an end date not before the
// date, an end from the length, no time for 0 and 0), the alarm.
AppImage ImpExpAppFromRecord(const uint8_t* record, int32_t default_date, std::string_view owner,
                             std::string_view set_by);
// The task of an imported record.
AppImage ImpExpTaskFromRecord(const uint8_t* record, int32_t default_date, std::string_view owner,
                              std::string_view set_by);
// The records of an exported appointment or task with its text.
void ImpExpRecordFromApp(const uint8_t* app, const char* text, uint8_t* record);
void ImpExpRecordFromTask(const uint8_t* task, const char* text, uint8_t* record);

// Each moves every record and answers how many went into the calendar or
// to the filter. record is the zero-filled FilterRecord block, text the
// 30,000-byte text block.
uint32_t ImpExpMoveImportApps(HAPPDB calendar, int32_t default_date, std::string_view owner, std::string_view set_by,
                              FilterPort& port, uint8_t* record, char* text);
uint32_t ImpExpMoveImportTasks(HAPPDB calendar, int32_t default_date, std::string_view owner, std::string_view set_by,
                               FilterPort& port, uint8_t* record, char* text);
// The user's appointments from first to last in date order (the notes of
// the days are not among them).
uint32_t ImpExpMoveExportApps(HAPPDB calendar, int32_t first, int32_t last, std::string_view user, FilterPort& port,
                              uint8_t* record, char* text);
// Every task the user owns (group tasks are not), by completion date.
uint32_t ImpExpMoveExportTasks(HAPPDB calendar, std::string_view user, FilterPort& port, uint8_t* record, char* text);

}  // namespace timemgr
