#pragma once
// The clipboard history: every text copied in any program.
#include <QDateTime>
#include <QString>

namespace zkl {

struct TClipboardCheck {
    QString Text;
    bool Own = false; // copied while this program was the active application
};

// Records a clipboard text that arrives in another second than the last
// capture. Returns true when it was recorded.
bool CaptureClipboard(const QString& text, bool appActive, TClipboardCheck& last,
                      QDateTime& lastTime, const QDateTime& now = QDateTime::currentDateTime());

// Empties the history, entries and files. (The history panel arrives with
// its own work; nothing is stored yet.)
void ClearClipStore();

} // namespace zkl
