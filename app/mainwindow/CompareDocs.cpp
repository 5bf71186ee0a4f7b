// The main window's part of a file comparison: opening the two documents
// and placing them side by side.
#include <QFile>
#include "core/DocumentFile.h"
#include <QScopeGuard>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"

namespace zkl {

TfmZKLMain::TComparedDocs TfmZKLMain::WMCompareDocs(const QString& key1, const QString& key2, bool sameFile)
{
    // Raised at the end of every call, also when a document did not open.
    auto done = qScopeGuard([this] { CompareDone = true; });
    TComparedDocs docs;
    QStringList keys;
    // An unnamed document's key names no file: it only stays as it is.
    auto open = [this](const QString& key) {
        if (!IsUnnamedDoc(key))
            CreateDocWindow(false, key, 0, false);
        return FindDocWindow(key);
    };
    docs.A = open(key1);
    keys << key1;
    if (sameFile) {
        QByteArray bytes;
        qint64 size = 0;
        const TDocumentRead read = ReadDocumentFile(key1, bytes, kMaxDocumentSize, &size);
        if (read == TDocumentRead::TooBig) {
            ShowMessage(MsgKind::Error, TooBigText(key1, size), MsgButtons::Ok, this);
        } else if (read != TDocumentRead::Read) {
            ShowMessage(MsgKind::Error, FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {key1}),
                        MsgButtons::Ok, this);
        } else {
            const QList<TfmEditor*> before = DocWindows();
            CreateDocWindow(false, QString(), 0, false);
            TfmEditor* added = nullptr;
            for (TfmEditor* w : DocWindows())
                if (!before.contains(w))
                    added = w;
            if (added) {
                // Read as any document is read, so an unchanged document
                // compares equal to its file.
                added->LoadBytes(bytes, key1);
                SetDocModifiedMark(DocKey(added), true);
                keys << DocKey(added);
                docs.B = added;
            }
        }
    } else {
        docs.B = open(key2);
        keys << key2;
    }
    if (docs.A == docs.B)
        docs.B = nullptr;
    ShowDocsSideBySide(keys.join(u'\n'));
    // Minimising the others may have left one of them the active document.
    if (TfmEditor* front = docs.B ? docs.B.data() : docs.A.data())
        ShowDocWindow(DocKey(front), false);
    return docs;
}

} // namespace zkl
