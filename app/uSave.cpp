/*
 * Turns an editor's text into file bytes, replaces the target file with them, and brings the
 * window's state into line with the result. SaveDoc and SaveDocAs both go through WriteDocFile,
 * which gets its bytes from TextForSaving. The modified mark is cleared only after the write has
 * been committed, so a failed save still shows as unsaved.
 */
#include "app/uSave.h"

#include "app/editor/SynEdit.h"
#include "app/uEditor.h"
#include "app/uFuncs.h"
#include "app/uZKLMain.h"
#include "highlight/LangCodes.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace zkl {

QByteArray TextForSaving(const QString& text)
{
    const QString trimmed = TrimText(text);
    // Text of nothing but blanks gives zero bytes, without even a closing CR LF.
    if (trimmed.isEmpty())
        return {};
    // CR LF stands first in the pattern so that a pair counts as one break; "a\r\nb\n\nc" gives
    // "a", "b", "", "c", and the inner empty line is kept.
    const QStringList lines = trimmed.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return EncodeCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString CannotSaveText(const QString& path)
{
    return FormatText(
        QStringLiteral("Не удается сохранить файл:\n\r%s\n\r\n\rУ Вас может не хватать прав на выполнение данного "
                       "действия, файл может находиться на носителе, на который запрещена запись, или же у файла "
                       "могут быть выставлены атрибуты \"Скрытый\" или \"Только чтение\"!"),
        {path});
}

bool WriteDocFile(TfmEditor* window, const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = TextForSaving(window->seEditor->Text());
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    // The target is replaced only here; a false return means it still has its former content.
    return f.commit();
}

bool SaveDoc(TfmEditor* window)
{
    if (!window)
        return false;
    if (window->FileName.isEmpty())
        return SaveDocAs(window);
    window->SaveSucceeded = WriteDocFile(window, window->FileName);
    if (!window->SaveSucceeded) {
        ShowMessage(MsgKind::Error, CannotSaveText(window->FileName), MsgButtons::Ok, window);
        return false;
    }
    // Without a main window there is no mark to update, so the editor's own flag is cleared
    // directly.
    if (fmZKLMain)
        fmZKLMain->SetDocModifiedMark(DocKey(window), false);
    else
        window->seEditor->SetModified(false);
    window->UpdateSizePanel();
    return true;
}

bool SaveDocAs(TfmEditor* window)
{
    if (!window)
        return false;
    // Reset before the dialog opens, so cancelling also reads as not saved.
    window->SaveSucceeded = false;
    const QString start = window->FileName.isEmpty() ? window->windowTitle() : window->FileName;
    QString selected = TfmZKLMain::FileDialogFilters().value(1);
    const QString path = QFileDialog::getSaveFileName(window, QString(), start,
                                                      TfmZKLMain::FileDialogFilters().join(QStringLiteral(";;")),
                                                      &selected, QFileDialog::HideNameFilterDetails);
    if (path.isEmpty())
        return false;
    // Taken before the rename, which needs the key the document had until now.
    const QString oldKey = DocKey(window);
    if (!WriteDocFile(window, path)) {
        ShowMessage(MsgKind::Error, CannotSaveText(path), MsgButtons::Ok, window);
        return false;
    }
    window->SaveSucceeded = true;
    if (fmZKLMain) {
        fmZKLMain->RenameDoc(oldKey, path);
        // The document is addressed by its new path here, so RenameDoc has to come first.
        fmZKLMain->SetDocModifiedMark(path, false);
    } else {
        window->FileName = path;
        window->setWindowTitle(QFileInfo(path).fileName());
        window->seEditor->SetModified(false);
    }
    // The new name may carry another extension, so the language is chosen again.
    window->SetLanguage(LangCodeByExt(path));
    window->UpdateSizePanel();
    return true;
}

} // namespace zkl
