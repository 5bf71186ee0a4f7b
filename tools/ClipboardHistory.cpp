#include "tools/ClipboardHistory.h"

namespace zkl {

bool CaptureClipboard(const QString& text, bool appActive, TClipboardCheck& last,
                      QDateTime& lastTime, const QDateTime& now)
{
    if (text.isEmpty())
        return false;
    const qint64 sec = now.toSecsSinceEpoch();
    if (lastTime.isValid() && lastTime.toSecsSinceEpoch() == sec)
        return false;
    last.Text = text;
    last.Own = appActive;
    lastTime = now;
    return true;
}

void ClearClipStore()
{
}

} // namespace zkl
