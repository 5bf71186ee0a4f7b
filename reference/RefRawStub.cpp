// Until the generated data is linked in, no table has data.
#include "reference/RefRaw.h"

namespace zkl::refdata {
const RawTable* FindRawTable(const char*) { return nullptr; }
} // namespace zkl::refdata
