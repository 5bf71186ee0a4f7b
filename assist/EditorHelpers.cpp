#include "assist/EditorHelpers.h"

namespace zkl {

void AttachEditorHelpers(const QString& /*docKey*/)
{
    // No completion component exists yet: nothing to attach.
}

} // namespace zkl
