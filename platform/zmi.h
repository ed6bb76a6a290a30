// zmi_*.dll: macro module libraries, the interface through which the macro
// manager builds its module catalogue.
//
// A library lies in the program directory under a name "zmi_*.dll" and
// describes one or more modules. A module names the DDE service of the
// program that carries out its functions (its name in macro files too) and
// lists its object types, system variables and functions with their
// parameters. The macro manager loads each library by full path and finds
// the entries with GetProcAddress: CvnNoModules by name, the rest by
// ordinal (exported NONAME in the library's .def file).
//
// Calling. Every entry uses one convention (ZMIAPI: __stdcall on Windows).
// A record entry gets the address of byte 0 of a zero-filled record of the
// full size below and fills the bytes its record names; it answers nonzero
// when it filled them, 0 when the module, position or key names nothing.
// Texts are NUL-terminated within their fields; the macro manager puts a
// NUL at each field's end whatever the library wrote.
//
//   CvnNoModules ()                          -> number of modules
//   11 CvnModuleInfo (entry, module)         fills bytes 2-110 of ZmiModuleRecord
//   13 CvnObjectInfo (entry, module, pos)    fills bytes 2-83 of ZmiObjectRecord
//   15 CvnVariableInfo (entry, module, pos)  fills bytes 2-120 of ZmiVariableRecord
//   16 CvnFunctionDesc (record, module, key) fills ZmiFunctionRecord of a key
//   17 CvnFunctionId (record, module, pos)   fills ZmiFunctionRecord at a position
//   18 CvnFunctionParams (records, module, key)
//                                            fills up to five ZmiParameterRecords
//
// Modules and positions count from 0. A function's parameter count is at
// most 5; a module whose service name is longer than 8 characters (the
// room a macro file keeps) is left out of the catalogue.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define ZMIAPI __stdcall
#else
#define ZMIAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t(ZMIAPI* ZmiNoModulesProc)(void);
typedef int32_t(ZMIAPI* ZmiModuleInfoProc)(uint8_t* entry, int32_t module);
typedef int32_t(ZMIAPI* ZmiObjectInfoProc)(uint8_t* entry, int32_t module, int32_t position);
typedef int32_t(ZMIAPI* ZmiVariableInfoProc)(uint8_t* entry, int32_t module, int32_t position);
typedef int32_t(ZMIAPI* ZmiFunctionDescProc)(uint8_t* record, int32_t module, uint32_t key);
typedef int32_t(ZMIAPI* ZmiFunctionIdProc)(uint8_t* record, int32_t module, int32_t position);
typedef int32_t(ZMIAPI* ZmiFunctionParamsProc)(uint8_t* records, int32_t module, uint32_t key);

// What a library defines (the names its .def file exports).
int32_t ZMIAPI CvnNoModules(void);
int32_t ZMIAPI CvnModuleInfo(uint8_t* entry, int32_t module);
int32_t ZMIAPI CvnObjectInfo(uint8_t* entry, int32_t module, int32_t position);
int32_t ZMIAPI CvnVariableInfo(uint8_t* entry, int32_t module, int32_t position);
int32_t ZMIAPI CvnFunctionDesc(uint8_t* record, int32_t module, uint32_t key);
int32_t ZMIAPI CvnFunctionId(uint8_t* record, int32_t module, int32_t position);
int32_t ZMIAPI CvnFunctionParams(uint8_t* records, int32_t module, uint32_t key);

enum {
    ZMI_ORD_MODULEINFO = 11,
    ZMI_ORD_OBJECTINFO = 13,
    ZMI_ORD_VARIABLEINFO = 15,
    ZMI_ORD_FUNCTIONDESC = 16,
    ZMI_ORD_FUNCTIONID = 17,
    ZMI_ORD_FUNCTIONPARAMS = 18,
    ZMI_MAX_PARAMS = 5,
    ZMI_SERVICE_MAX = 8,   // characters of a service name a macro file keeps
};

#ifdef __cplusplus
}  // extern "C"

#include "common/bytecodec.h"

namespace zmi {

// Module entry, 125 bytes; the library fills bytes 2-110, the catalogue the
// rest.
struct ModuleRecord {
    using Index = codec::Field<0, 2>;          // within the library (catalogue)
    using Program = codec::Field<2, 4>;        // program number, 0 = by file name
    using ProgramFile = codec::Field<6, 13>;
    using Title = codec::Field<19, 65>;
    using Service = codec::Field<84, 17>;      // DDE service, the name in files
    using Flags = codec::Field<101, 2>;        // bit 0: needs a signed-in user
    using Objects = codec::Field<103, 2>;
    using Variables = codec::Field<105, 2>;
    using Unused = codec::Field<107, 2>;
    using Functions = codec::Field<109, 2>;
    using Library = codec::Field<111, 2>;      // catalogue
    using SetUp = codec::Field<113, 2>;        // catalogue, run time
    using Command = codec::Field<115, 2>;      // conversations (run time)
    using Event = codec::Field<117, 2>;
    using Function = codec::Field<119, 2>;
    using Object = codec::Field<121, 2>;
    using Variable = codec::Field<123, 2>;
    static constexpr size_t kSize = codec::end_of<Variable>;
    static constexpr size_t kFillFrom = Program::offset;
    static constexpr size_t kFillEnd = Functions::end;
};
static_assert(ModuleRecord::kSize == 125 && ModuleRecord::kFillEnd == 111);

// Object-type entry, 88 bytes; the library fills bytes 2-83.
struct ObjectRecord {
    using Index = codec::Field<0, 2>;
    using Name = codec::Field<2, 17>;
    using Title = codec::Field<19, 65>;
    using Module = codec::Field<84, 2>;        // catalogue
    using BuiltIn = codec::Field<86, 2>;       // catalogue
    static constexpr size_t kSize = codec::end_of<BuiltIn>;
    static constexpr size_t kFillEnd = Title::end;
};
static_assert(ObjectRecord::kSize == 88 && ObjectRecord::kFillEnd == 84);

// System-variable entry, 123 bytes; the library fills bytes 2-120.
struct VariableRecord {
    using Index = codec::Field<0, 2>;
    using Number = codec::Field<2, 4>;         // sent in VARIABLE "value" requests
    using Name = codec::Field<6, 33>;
    using Unread = codec::Field<39, 65>;
    using Type = codec::Field<104, 17>;
    using Module = codec::Field<121, 2>;       // catalogue
    static constexpr size_t kSize = codec::end_of<Module>;
    static constexpr size_t kFillEnd = Type::end;
};
static_assert(VariableRecord::kSize == 123 && VariableRecord::kFillEnd == 121);

// Function record, 255 bytes.
struct FunctionRecord {
    using Key = codec::Field<0, 4>;
    using Unread = codec::Field<4, 4>;
    using Name = codec::Field<8, 33>;
    using Description = codec::Field<41, 65>;
    using Result = codec::Field<106, 17>;      // result type name, empty: none
    using ResultText = codec::Field<123, 65>;
    using FlagsText = codec::Field<188, 65>;
    using Params = codec::Field<253, 2>;
    static constexpr size_t kSize = codec::end_of<Params>;
};
static_assert(FunctionRecord::kSize == 255);

// Parameter record, 147 bytes; up to five one after another.
struct ParameterRecord {
    using Type = codec::Field<0, 17>;
    using Name = codec::Field<17, 65>;
    using Default = codec::Field<82, 65>;
    static constexpr size_t kSize = codec::end_of<Default>;
};
static_assert(ParameterRecord::kSize == 147);

}  // namespace zmi
#endif
