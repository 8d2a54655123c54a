#include "misc/file_source.h"

namespace qz::misc {

namespace {

// Constant-initialised: a source installed before the entry function stays.
IFileSource* g_Source = nullptr;

} // namespace

void SetDataFileSource(IFileSource* source) { g_Source = source; }

IFileSource* GetDataFileSource() { return g_Source; }

} // namespace qz::misc
