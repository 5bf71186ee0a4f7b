#pragma once
// The document window: one open document with its editor page ("Редактор")
// and its preview page ("Просмотр"). Created only by CreateDocWindow.
#include <QList>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>

#include "core/editor/TextFormat.h"

class QLabel;
class QFrame;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTimer;
class QKeyEvent;
class QMouseEvent;

namespace zkl {

class TSynEdit;
class TSynUniSyn;
class TfmZKLMain;
class TPreviewPage;

// The code-explorer entry of the word under the mouse while Ctrl is held.
struct TElemSubMouse {
    QString Word;
    QString Category;
    QString FileName;
    QString Extra;
    int Line = 0;
    int Column = 0;
};

// What a Ctrl+click on a word does.
enum class TLinkKind { None, Color, EMail, WebAddress, ExplorerEntry, ImageOrArchive, OtherFile, MissingFile };

class TfmEditor : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TfmEditor(TfmZKLMain* main);
    ~TfmEditor() override;

    // Fields used outside the window.
    QString FileName;         // empty while unnamed
    TTextFormat Format;       // how the text is written back to its file (SetFormat)
    bool SaveSucceeded = false;
    QList<int> IdenticalLines; // 1-based
    int ErrorLine = -1;        // 1-based, -1 for none
    TElemSubMouse ElemSubMouse;
    Qt::CursorShape EditorCursor = Qt::IBeamCursor;
    bool MouseButtonDown = false;
    QStringList BrowseHistory;
    int BrowseHistoryIndex = -1;
    int ParamsPanelWidth = 1;
    qint64 PageSize = 0;
    // The window's highlighter; its Tag is the document's language code
    // (0 none, 1 HTML, ... 9 PHP).
    TSynUniSyn* SynUniSyn;
    // Whether the scheme of the language was found and loaded.
    bool HighlighterEnabled = false;
    int LangCode() const;

    // Controls.
    QStackedWidget* Notebook;
    QWidget* EditorPage;
    QWidget* PreviewPage;
    TSynEdit* seEditor;
    QFrame* pnColor;
    QFrame* shColor;
    QFrame* pnLink;
    QLabel* lbLink;
    QStatusBar* dxStatusBarBrowser;
    QTabBar* TabSet;
    QLabel* lbPageSize;
    QLabel* lbEncoding;       // the document's code page
    QLabel* lbLinesCut;       // says so while LinesCut
    // The browser of the preview page.
    TPreviewPage* Preview = nullptr;

    // The page shown: 0 editor, 1 preview.
    int Page() const;
    void SetPage(int page);

    // Language and scheme. This is the one place where a document's language
    // code and the scheme of that code are attached to its editor.
    void SetLanguage(int code);
    void ReloadScheme();
    void ReapplyHighlighter();
    // Collapses every fold, styling the whole text first.
    void CollapseAllFolds();

    void ApplyEditorOptions();
    void SaveCaretPos();
    void RestoreCaretPos();
    void UpdateSizePanel();
    // Replaces the text by the bytes of the file `source` (a document's
    // file, its backup or an autosave copy) and takes the format found in
    // them. A text with a line longer than kMaxShownLine is shown with such
    // lines cut (LinesCut): locked read-only, never saved, and noted with
    // the file that keeps the whole text. Every whole text an editable
    // document gets comes this way; what is typed or put in later is bounded
    // by the editor (TSynEdit::MaxLine).
    void LoadBytes(const QByteArray& bytes, const QString& source);
    // A file's text in place of the editor's as one undo step (a revert);
    // false, and nothing done, when it has lines LoadBytes would cut.
    bool ReplaceWithBytes(const QByteArray& bytes);
    // The text shown is not the file's whole text (see LoadBytes).
    bool LinesCut() const { return linesCut_; }
    // The file that keeps the whole text of a cut document.
    QString LinesCutSource() const { return linesCutSource_; }
    // Marks the text as cut from `source`'s (a copy of a cut document) or
    // as whole again.
    void SetLinesCut(bool cut, const QString& source = QString());
    // Says on the main status line why `what` (a command's outcome: "Вставка
    // не выполнена") changed nothing: the document is read-only.
    void SayReadOnly(const QString& what);
    // True, after telling the user, when the document must not be saved
    // because what it shows is not the whole file.
    bool RefuseSave();
    // The document's format: the editor's code page and line break, and the
    // encoding shown in the status bar.
    void SetFormat(const TTextFormat& format);
    // Repaints identical lines, the error line and line-mark backgrounds.
    void RefreshSpecialLines();
    void SelectColorCode();

    // Lifecycle pieces (also used by the main window's close test).
    bool FormCloseQuery();
    void FormClose();
    void FormActivate();
    // Refreshes the main status bar for the given changes (StatusChange bits).
    void seEditorStatusChange(unsigned changes);

    // Editor event handlers; each returns true when it consumed the key.
    bool seEditorKeyDown(QKeyEvent* e);
    // The keys the window handles itself before the editor (seEditorKeyDown,
    // then seEditorKeyPress); true when it took the key.
    bool OwnKeyCommand(QKeyEvent* e);
    bool seEditorKeyPress(QChar typed);
    void seEditorKeyUp(QKeyEvent* e);
    void seEditorGutterClick(int line, int margin);
    void seEditorChange();

    // The four typing aids (each true when it acted).
    bool AutoCloseBlock();
    bool InsertTagBrackets(bool closing);
    bool CloseLastTag();
    bool HtmlHotKeys(int latinKey);
    bool UserBufferKey(int digit, bool store);

    // Links under the mouse.
    bool WordUnderMouse(const QPoint& viewportPoint);
    TLinkKind LinkKind();
    void FollowLink();
    QString CaretText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool linesCut_ = false;
    QString linesCutSource_;
    bool readOnlyBeforeCut_ = false;
    void ShowLinkPreview(const QPoint& viewportPoint, bool ctrl);
    void SearchWordAtCaret(bool forward);
    // Asks the code explorer for a pass once the keys pause (each pass
    // copies the whole text on this thread).
    void RefreshExplorerAfterKeys();
    TfmZKLMain* main_;
    QTimer* explorerDelay_ = nullptr;
};

// The window's highlighter object.
TSynUniSyn* CreateHighlighter(QObject* parent);
// "Свернуть все узлы": styles the whole text (fold levels come with the
// styling), then collapses every fold.
void CollapseAllFolds(TSynEdit* editor);
// "Развернуть все".
void ExpandAllFolds(TSynEdit* editor);

// Document keys.
QString DocKey(const TfmEditor* window);
bool IsUnnamedDoc(const QString& key);
// The file name of a key (the key itself when unnamed).
QString DocTabCaption(const QString& key);
// DocDisplayName: the key's file name, or on the preview page the text of a
// 1..150 character title.
QString DocDisplayName(const TfmEditor* window, int page = -1);

// Text of the quoted span around character `column` (0-based) of `line`, or
// `word` when the column stands in no quotes.
QString QuotedTextAt(const QString& line, int column, const QString& word);
// Link kind of a word (not lower-cased by this function).
TLinkKind LinkKindOf(const QString& word, const QString& category, const QString& extra);
// Whether a referenced picture or archive is handed to the system's program
// for it: never a program (".exe" or a file marked executable).
bool OpensFromLink(const QString& path);
// The address a web or e-mail link opens, empty when it must not be opened.
QString LinkAddress(const QString& word, TLinkKind kind);

} // namespace zkl
