// The test module STRAY (straymodule.cpp) and the entry points of the two
// modules the tests use, linked in.
#pragma once

#include "macro/engine/catalogue.h"

extern "C" {
int32_t ZMIAPI StrayNoModules(void);
int32_t ZMIAPI StrayModuleInfo(uint8_t* entry, int32_t module);
int32_t ZMIAPI StrayObjectInfo(uint8_t* entry, int32_t module, int32_t position);
int32_t ZMIAPI StrayVariableInfo(uint8_t* entry, int32_t module, int32_t position);
int32_t ZMIAPI StrayFunctionDesc(uint8_t* record, int32_t module, uint32_t key);
int32_t ZMIAPI StrayFunctionId(uint8_t* record, int32_t module, int32_t position);
int32_t ZMIAPI StrayFunctionParams(uint8_t* records, int32_t module, uint32_t key);
}

// The braces fill ZmiEntryPoints by position. The object and variable functions share one
// signature, and so do the description and parameter functions, so two of them swapped would still
// compile and answer the wrong question.
inline ZmiEntryPoints StrayEntryPoints() {
    return {StrayNoModules, StrayModuleInfo, StrayObjectInfo, StrayVariableInfo,
            StrayFunctionDesc, StrayFunctionId, StrayFunctionParams};
}
// Same positional order as StrayEntryPoints, here with the macro manager's own functions.
inline ZmiEntryPoints OwnEntryPoints() {
    return {CvnNoModules, CvnModuleInfo, CvnObjectInfo, CvnVariableInfo,
            CvnFunctionDesc, CvnFunctionId, CvnFunctionParams};
}
