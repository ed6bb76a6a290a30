// Operations of the element kinds, gathered into the kind table of
// elements.cpp (private to the dialog library).
#pragma once

#include "dbconvert/tui/dialog.h"

namespace tui::kinds {

// Screen cell of an element's first cell.
inline int ScreenCol(const TuiDialog& d, const TuiElement& e) { return d.col + 1 + e.col; }
inline int ScreenRow(const TuiDialog& d, const TuiElement& e) { return d.row + 1 + e.row; }
inline bool IsDoubleClick(TuiEventCode code) { return code == EvLeftDouble || code == EvRightDouble; }

uint16_t DrawEdit(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled);
TuiEventCode EventEdit(Tui& tui, bool hit, int col, int row, TuiEventCode code, void* data);
uint16_t DrawEditor(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled);
TuiEventCode EventEditor(Tui& tui, bool hit, int col, int row, TuiEventCode code, void* data);

}  // namespace tui::kinds
