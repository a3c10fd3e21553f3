// Icon files (".ico") as pictures everywhere the program reads files: information,
// whole reads and fitted reads go through the icon reader, with the entry PickIconEntry
// prefers unless another is chosen. No plug-in reads icons, so the program carries
// this reader itself (see host::RegisterBuiltInModule).
#pragma once

#include <cstdint>

#include "host/abi/module_table.h"

namespace velmora::imaging::watermark {

// The icon reader as a file-format module for ".ico"; lives for the whole process.
ModuleTable& IconModule();

// Registers IconModule() with the host once; later calls do nothing.
void RegisterIconModule();

// The entry read from every icon file; -1 (the default) lets PickIconEntry choose.
// An entry beyond a file's count reads entry 0, as the logo does.
void SetIconEntry(int32_t entry);
int32_t GetIconEntry();

}  // namespace velmora::imaging::watermark
