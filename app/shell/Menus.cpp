// The menus, toolbars and pop-up menus of the main window, and the one table
// of their commands' captions, keys, images and hints.
#include "app/shell/Menus.h"

#include "app/mainwindow/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace zkl {

namespace {

// Menus whose items may be drop-down buttons: hovering such an item opens
// its drop-down, clicking it runs the command, as the bar manager did.
class TBarMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // Keys are tried in a fixed order: Enter on a drop-down item, then a unique accelerator
    // letter, then a plain Escape. Anything not taken by these goes to QMenu. Each handled branch
    // returns, so that QMenu does not act on the same key a second time.
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter on a drop-down item runs its command (Right opens the drop-down).
        QAction* a = activeAction();
        // activeAction() is null when no item is lit; IsDropDown accepts null, so Enter then falls
        // through to QMenu. For an item with a menu QMenu itself would only open that menu, which
        // is why this case is taken first.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && IsDropDown(a)) {
            RunDropDown(a);
            return;
        }
        // So does its accelerator letter, when no other item has it.
        if (e->text().size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The accelerator is found by looking for the ampersand and the typed character in the
            // caption. With "о" typed the key is "&о", which matches "&Открыть файл..." because
            // the search ignores case. Shift is allowed, while Ctrl and Alt combinations are left
            // to QMenu.
            const QString key = QLatin1Char('&') + e->text();
            // Ordinary items are collected too, not just drop-down ones, since the letter may be
            // taken over only when it is unambiguous. In pmWindows "о" finds both "&Открыть
            // файл..." and "&Открытые формы", so the count is 2 and QMenu deals with the key.
            QList<QAction*> hits;
            for (QAction* item : actions())
                if (item->isVisible() && item->text().contains(key, Qt::CaseInsensitive))
                    hits << item;
            // A single hit that is an ordinary item also goes on to QMenu, which runs it or opens
            // its sub-menu in the usual way.
            if (hits.size() == 1 && IsDropDown(hits.first())) {
                RunDropDown(hits.first());
                return;
            }
        }
        // Only an Escape without modifiers gets the special treatment. LeaveToTheDocument calls
        // QMenu's own handler itself, so passing the key on afterwards would handle it twice.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            LeaveToTheDocument(e);
            return;
        }
        QMenu::keyPressEvent(e);
    }

    // Escape out of a menu of the menu bar: Qt leaves the bar holding the
    // keyboard with the title lit, and the next typed keys go nowhere until
    // a second Escape. One Escape gives the keys back to where they were.
    // A sub-menu's Escape still goes back to its own menu.
    void LeaveToTheDocument(QKeyEvent* e)
    {
        // Only the top menus are created with the menu bar as their parent. For a sub-menu, whose
        // parent is another menu, the cast gives null and the Escape closes just that one level.
        auto* bar = qobject_cast<QMenuBar*>(parentWidget());
        // QMenu must close the menu first: the checks below look at the state that is left after
        // the closing, such as whether another pop-up is still open.
        QMenu::keyPressEvent(e);
        // Having the bar as parent is not enough. The "По&иск" menu is also shown inside pmEditor,
        // and there the bar's active action is not this menu's action, so the bar must be left
        // alone. A pop-up that is still open likewise means that the user has only gone back one
        // level.
        if (!bar || bar->activeAction() != menuAction() || QApplication::activePopupWidget())
            return; // opened elsewhere (a sub-menu of a pop-up menu)
        // The bar's own Escape ends its keyboard mode and gives the focus
        // back to the widget that had it before the menu.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the focus test on the next line already
        // sees what the bar did with it. The event can live on the stack for the same reason.
        QCoreApplication::sendEvent(bar, &escape);
        // If the bar still holds the focus after its own Escape, for example because there was no
        // earlier widget to return to, the focus is dropped so that the bar does not swallow the
        // next keys.
        if (QApplication::focusWidget() == bar)
            bar->clearFocus();
    }

    // Having a menu does not make an item a drop-down button, as every sub-menu's action has one
    // too. The property, set by TBuilder::dropDown, tells the two apart: "&Открыть файл..." runs a
    // command, while "Сохранение" only opens. A null action gives false.
    static bool IsDropDown(const QAction* a) { return a && a->menu() && a->property("zklDropDown").toBool(); }

    // The common end of the Enter, letter and mouse paths. The order is: forget the lit item,
    // close all open menus, run the command. A command that opens a modal dialog would otherwise
    // do so with menus still on the screen.
    void RunDropDown(QAction* a)
    {
        // A disabled item is left before anything is closed, so the menus stay open. The callers
        // still treat the key or click as handled.
        if (!a->isEnabled())
            return;
        // The hover over the item may have armed the drop-down's delayed
        // pop-up: forget the item first so nothing pops up once the command's
        // dialog is gone. Then close the whole chain of open menus, whichever
        // menu or bar opened it, and only then run the command.
        setActiveAction(nullptr);
        // Each pass closes the topmost pop-up, for example first a sub-menu and then its parent.
        // The loop normally ends when none is left; the limit of 16 keeps it from running forever
        // should a pop-up refuse to close.
        for (int i = 0; i < 16; ++i) {
            // The active pop-up is asked for anew in each pass, because closing one menu may close
            // others of the chain with it, and a remembered pointer could be out of date.
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
        // The action belongs to no single menu, so it can be triggered after this menu has closed.
        // Its drop-down menu plays no part here: trigger() fires the command and does not open it.
        a->trigger();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The item is taken from the pointer's position and not from the lit action. Outside the
        // items actionAt gives null, which IsDropDown turns down, so QMenu then handles the
        // release.
        QAction* a = actionAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && IsDropDown(a)) {
            // Close the whole chain of open menus first, whichever menu or
            // bar opened it, then run the command.
            RunDropDown(a);
            // The release must not reach QMenu after this: the menus are closed by now and the
            // command has run, and QMenu would treat the same release as a click on an item with a
            // sub-menu.
            return;
        }
        QMenu::mouseReleaseEvent(e);
    }
};

} // namespace

// The same text stands again as the hint of "dxGoToSite" in CommandTable, so a change here has to
// be made there as well, or the status bar shows another address than this function returns.
QString ProjectSiteAddress()
{
    return QStringLiteral("https://example.org/");
}

// As with the site, the hint of "dxSendEmail" in CommandTable repeats this text and has to be
// changed together with it. The scheme prefix is part of the returned value.
QString AuthorMailAddress()
{
    return QStringLiteral("mailto:author@example.org");
}

// Each row holds the command's name, caption, shortcut, theme icon, hint and, when it is an on/off
// command, true as the last value. An empty string means "none"; for the hint it means that one is
// derived from the caption. The names are the keys by which BuildMainMenus and FindCommandText
// reach the commands, so they must be unique and match the names used in the menus and toolbars.
const std::vector<TCommandText>& CommandTable()
{
    // Built at the first call and kept until the program ends, so references and pointers into it,
    // such as those from FindCommandText, stay valid. The table is const, so no row can move.
    static const std::vector<TCommandText> table = {
        // ---- "&Файл"
        {"dxNew", "&Новый", "Ctrl+N", "document-new", "Новый документ"},
        {"dxNoTemplates", "<нет шаблонов>", "", "", "Редактировать список шаблонов"},
        {"dxOpen", "&Открыть файл...", "Ctrl+O", "document-open", "Открыть файл"},
        {"dxFastOpen", "&Быстрое открытие...", "", "quickopen-file", ""},
        {"dxInsertFromFile", "Вставить из фай&ла...", "", "document-import", ""},
        {"dxAddFromFile", "&Добавить из файла...", "", "list-add", ""},
        {"dxSave", "&Сохранить", "Ctrl+S", "document-save", "Сохранить файл"},
        {"dxCancelSave", "Отменит&ь сохранение", "", "dialog-cancel", ""},
        {"dxSaveAs", "Сохранить &как...", "Ctrl+Shift+S", "document-save-as", ""},
        {"dxSaveCopy", "Сохранить ко&пию...", "", "document-duplicate", ""},
        {"dxSaveAll", "Со&хранить все", "Ctrl+Alt+S", "document-save-all", ""},
        {"dxRevert", "&Вернуть ", "", "document-revert", ""},
        {"dxSaveWG", "Сохранить проект...", "", "document-export", ""},
        {"dxLoadWG", "Открыть проект...", "Ctrl+F11", "project-open", ""},
        {"dxCloseWG", "Закрыть проект", "Ctrl+W", "project-development-close", ""},
        {"dxPrint", "Пе&чать файла...", "Ctrl+P", "document-print", ""},
        {"dxPreview", "Прос&мотр...", "", "document-print-preview", ""},
        {"dxPageSetup", "Параметры страни&цы...", "", "document-properties", ""},
        {"dxPrinterSetup", "&Установки принтера...", "", "printer", ""},
        {"dxExit", "В&ыход", "Alt+F4", "application-exit", "Выход из программы"},
        // the drop-down of "&Открыть файл..."
        {"dxNoRecentFiles", "<нет файлов>", "", "", "Открыть файл"},
        {"dxClearRecentFiles", "&Очистить историю", "", "edit-clear-history", ""},
        // ---- "&Правка"
        {"dxUndo", "&Отменить действие", "Ctrl+Z", "edit-undo", ""},
        {"dxRedo", "&Вернуть", "Ctrl+Shift+Z", "edit-redo", ""},
        {"dxCut", "Выр&езать в буфер", "", "edit-cut", ""},
        {"dxCopy", "&Копировать", "", "edit-copy", ""},
        {"dxPaste", "Вст&авить из буфера", "", "edit-paste", ""},
        {"dxCutAndAppend", "Выре&зать и добавить", "", "edit-cut", "Вырезать и добавить в буфер обмена"},
        {"dxCopyAndAppend", "Ко&пировать и добавить", "", "edit-copy", "Копировать и добавить в буфер обмена"},
        {"dxCopyFileName", "Копировать и&мя файла", "", "edit-copy-path",
         "Копировать имя текущего файла или заголовок окна"},
        {"dxCopyAsHTML", "Копировать как &HTML", "", "text-html", ""},
        {"dxCopyAsRTF", "Копировать как &RTF", "", "application-rtf", ""},
        {"dxCopyAsTex", "Копировать как &TeX", "", "text-x-tex", ""},
        {"dxSymbols", "Специальные символы...", "", "format-text-symbol", ""},
        {"dxColorsCodes", "&HTML-Код цвета...", "Ctrl+Shift+C", "color-management", ""},
        {"dxSelectAll", "Выделить в&се", "Ctrl+A", "edit-select-all", ""},
        {"dxSelNormal", "Обычное выделение", "", "edit-select-text", "", true},
        {"dxSelLine", "Выделение строк", "", "view-list-text", "", true},
        {"dxSelColumn", "Выделение столбцов", "", "select-rectangular", "", true},
        {"dxUnIndent", "Сдвинуть в&лево", "Ctrl+Shift+U", "format-indent-less", ""},
        {"dxIndent", "Сдвинуть в&право", "Ctrl+Shift+I", "format-indent-more", ""},
        {"dxChangeTextCase", "&Изменить регистр...", "", "format-text-capitalize", "Изменить регистр"},
        {"dxComment", "&Комментарии...", "Ctrl+K", "edit-comment", "Комментарии"},
        {"dxRus2Eng", "Английский &транслит", "", "character-set", "Английский транслит"},
        {"dxChangeLayout2Rus", "&Русская раскладка", "", "input-keyboard", "Русская раскладка"},
        {"dxChangeLayout2Eng", "&Английская раскладка", "", "input-keyboard", "Английская раскладка"},
        {"dxRecode", "Перекодиров&ать...", "", "format-text-code", "Перекодировать"},
        {"dxOverride", "Режим &замены", "", "insert-text", "", true},
        {"dxReadOnly", "Только &чтение", "", "object-locked", "", true},
        {"dxSpecSymbols", "Специальные символы", "", "format-text-symbol", "", true},
        {"dxWordWrap", "Перенос слов", "", "text-wrap", "", true},
        {"dxFoldingCollapse", "Свернуть все узлы", "", "collapse-all", ""},
        {"dxFoldingExpand", "Развернуть все", "", "expand-all", ""},
        // ---- "По&иск"
        {"dxFind", "&Поиск текста...", "Ctrl+F", "edit-find", ""},
        {"dxFindInFiles", "Поиск в ф&айлах...", "Ctrl+Shift+F", "system-search", ""},
        {"dxFindPrior", "Пр&едыдущее", "Ctrl+F3", "go-up-search", ""},
        {"dxFindNext", "Найти &следующее", "F3", "go-down-search", ""},
        {"dxReplace", "&Замена текста...", "Ctrl+R", "edit-find-replace", ""},
        {"dxGo", "Перей&ти на строку...", "Alt+G", "go-jump", ""},
        {"dxGotoPrior", "Назад", "Alt+Left", "go-previous", ""},
        {"dxGotoNext", "Вперед", "Alt+Right", "go-next", ""},
        {"dxSetMark", "&Метки", "", "bookmark-new", ""},
        {"dxDelMarks", "&Удалить все метки", "", "bookmark-remove", ""},
        {"dxSetMarker0", "Метка 0", "", "bookmarks", ""},
        {"dxSetMarker1", "Метка 1", "", "bookmarks", ""},
        {"dxSetMarker2", "Метка 2", "", "bookmarks", ""},
        {"dxSetMarker3", "Метка 3", "", "bookmarks", ""},
        {"dxSetMarker4", "Метка 4", "", "bookmarks", ""},
        {"dxSetMarker5", "Метка 5", "", "bookmarks", ""},
        {"dxSetMarker6", "Метка 6", "", "bookmarks", ""},
        {"dxSetMarker7", "Метка 7", "", "bookmarks", ""},
        {"dxSetMarker8", "Метка 8", "", "bookmarks", ""},
        {"dxSetMarker9", "Метка 9", "", "bookmarks", ""},
        {"dxGoToMarker0", "Метка 0", "", "bookmarks", ""},
        {"dxGoToMarker1", "Метка 1", "", "bookmarks", ""},
        {"dxGoToMarker2", "Метка 2", "", "bookmarks", ""},
        {"dxGoToMarker3", "Метка 3", "", "bookmarks", ""},
        {"dxGoToMarker4", "Метка 4", "", "bookmarks", ""},
        {"dxGoToMarker5", "Метка 5", "", "bookmarks", ""},
        {"dxGoToMarker6", "Метка 6", "", "bookmarks", ""},
        {"dxGoToMarker7", "Метка 7", "", "bookmarks", ""},
        {"dxGoToMarker8", "Метка 8", "", "bookmarks", ""},
        {"dxGoToMarker9", "Метка 9", "", "bookmarks", ""},
        // the line-mark kinds of pmMarks
        {"dxMarkArr", "&Указатель", "", "arrow-right", "", true},
        {"dxMarkQues", "&Вопрос", "", "dialog-question", "", true},
        {"dxMarkWar", "В&ажно", "", "emblem-important", "", true},
        {"dxMarkBug", "&Баг", "", "tools-report-bug", "", true},
        {"dxMarkErr", "&Ошибка", "", "data-error", "", true},
        {"dxDelMark", "Уда&лить метку", "", "edit-delete", ""},
        // ---- "&Вид"
        {"dxInterface", "&Интерфейс...", "", "preferences-desktop", ""},
        {"dxLayoutRestore", "П&ервоначальные установки", "", "view-restore", ""},
        {"dxCodeExplorer", "&Исследование кода", "", "code-class", "", true},
        {"dxFilesManager", "Пров&одник", "", "system-file-manager", "", true},
        {"dxManuals", "&Справочники", "", "help-contents", "", true},
        {"dxFilesList", "&Активные окна", "", "document-multiple", "", true},
        {"dxDPFindInFiles", "Пои&ск в файлах", "", "edit-find", "", true},
        {"dxUserClipboard", "&Буфер обмена", "", "view-list-details", "", true},
        {"dxDescriptionHint", "&Подсказка", "", "help-hint", "", true},
        // ---- "С&ервис"
        {"dxPreviewOrEdit", "Запуск на просмотр", "F9", "view-preview", "", true},
        {"dxPreviewInBrowser", "Вне&шний просмотр", "Ctrl+F9", "globe", ""},
        {"dxCheckCode", "Про&верка кода", "F8", "tools-check-spelling", "Проверка синтаксиса и нормализация кода"},
        {"dxAutoComplete", "&Заготовки кода...", "", "code-block", "Заготовки программного кода"},
        {"dxAutoCorrect", "Корректировка...", "", "tools-wizard", "Корректировка кода"},
        {"dxUserBuffer", "По&льзовательский буфер...", "", "edit-paste", "Вставка зарезервированных значений"},
        {"dxTemplates", "&Шаблоны...", "", "document-new-from-template", "Редактировать список шаблонов"},
        {"dxExtAssociate", "&Ассоциировать файлы...", "", "preferences-other", ""},
        {"dxCompareFiles", "Сра&внение файлов...", "", "view-split-left-right", ""},
        {"dxRecord", "&Запись макроса...", "Ctrl+Shift+R", "media-record", "Начать запись макроса (Shift+Ctrl+R)"},
        // Esc is given only while a macro records (see SetMacroRecording).
        {"dxStopRecord", "&Остановить запись", "", "media-playback-stop", "Остановить запись макроса"},
        {"dxChooseMacro", "В&ыбор макроса...", "", "view-media-playlist", "Выбор макроса"},
        {"dxPlayMacros", "&Воспроизвести", "Ctrl+Shift+P", "media-playback-start", "Воспроизвести макрос (Shift+Ctrl+P)"},
        {"dxHighlighters", "Подсветка &синтаксиса...", "", "format-text-code", ""},
        {"dxParams", "&Параметры...", "", "configure", ""},
        // the highlighter menu
        {"dxHLHTML", "HTML", "", "", "", true},
        {"dxHLXML", "XML", "", "", "", true},
        {"dxHLVrml", "Vrml", "", "", "", true},
        {"dxHLPerl", "Perl", "", "", "", true},
        {"dxHLJava", "Java", "", "", "", true},
        {"dxHLJS", "JS", "", "", "", true},
        {"dxHLVBS", "VBS", "", "", "", true},
        {"dxHLCSS", "CSS", "", "", "", true},
        {"dxHLPHP", "PHP", "", "", "", true},
        {"dxHLNone", "&Отменить", "", "", "", true},
        // ---- "&Окно"
        {"dxDuplicateWindow", "&Дублировать окно", "Ctrl+D", "window-duplicate", ""},
        {"dxCascade", "Окна &каскадом", "", "view-grid", ""},
        {"dxHTile", "&Горизонтальная черепица", "", "view-split-top-bottom", ""},
        {"dxVTile", "&Вертикальная черепица", "", "view-split-left-right", ""},
        {"dxPriorWindow", "&Предыдущее", "Ctrl+Shift+Tab", "go-previous-view", ""},
        {"dxNextWindow", "&Следующее окно", "Ctrl+Tab", "go-next-view", ""},
        {"dxArrangeIcons", "&Упорядочить значки", "", "view-sort", ""},
        {"dxMinimizeAllWindows", "Св&ернуть все окна", "", "window-minimize", ""},
        {"dxCloseAllExceptCur", "Оставить текущее", "", "tab-close-other", ""},
        {"dxCloseAllWindows", "&Закрыть все окна", "", "window-close", ""},
        {"dxClose", "&Закрыть окно", "Ctrl+F4", "document-close", ""},
        // ---- "&Справка"
        {"dxShowManuals", "Справо&чники...", "", "help-contents", ""},
        {"dxWhatText", "&Вывести подсказку", "F1", "help-whatsthis", ""},
        {"dxNewInVer", "Новое в версии...", "", "dialog-information", ""},
        {"dxAdvices", "Полезные советы...", "", "help-hint", ""},
        {"dxThanks", "&Благодарности...", "", "emblem-favorite", ""},
        {"dxGoToSite", "Перейти на &сайт проекта", "", "go-home", "https://example.org/"},
        {"dxSendEmail", "Написать &письмо автору", "", "mail-message-new", "mailto:author@example.org"},
        {"dxHelp", "&Вызов справки", "", "help-contents", ""},
        {"dxAbout", "&О программе...", "", "help-about", ""},
    };
    return table;
}

// A linear search for an exact, case-sensitive name; the first match wins. The caller gets a
// pointer into the static table and must not delete it.
const TCommandText* FindCommandText(const QString& name)
{
    for (const TCommandText& c : CommandTable())
        if (name == QLatin1String(c.name))
            return &c;
    // An unknown name gives nullptr, so a caller with a name that may not be in the table has to
    // test the result.
    return nullptr;
}

// The captions in the order of the bar, with their accelerator marks. BuildMainMenus does not read
// this list but spells the same seven titles itself, so both places must be changed together.
QStringList TopMenuCaptions()
{
    return {QStringLiteral("&Файл"),  QStringLiteral("&Правка"), QStringLiteral("По&иск"),
            QStringLiteral("&Вид"),   QStringLiteral("С&ервис"), QStringLiteral("&Окно"),
            QStringLiteral("&Справка")};
}

namespace {

// Turns a menu caption into hint text: "&Открыть файл..." becomes "Открыть файл", and "&Вернуть "
// with its trailing space becomes "Вернуть".
QString PlainCaption(const QString& caption)
{
    QString s = caption;
    // Removes every ampersand, so a doubled one, which Qt would show as a literal "&", would
    // vanish as well.
    s.remove(u'&');
    s = s.trimmed();
    // The dots can only be stripped once the spaces after them are gone, hence the trim before the
    // loop. The loop takes one dot per pass, so three dots need three passes and a caption without
    // dots none.
    while (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// Copies one table row onto its action. Menus and toolbars share the action, so its text, icon,
// hint and keys are the same wherever it appears.
void ApplyCommandText(QAction* a, const TCommandText& c)
{
    a->setText(QString::fromUtf8(c.caption));
    const QString keys = QString::fromUtf8(c.keys);
    // A row without keys leaves the action's shortcuts as they are instead of clearing them, so
    // keys given to it elsewhere are not lost.
    if (!keys.isEmpty()) {
        // PortableText makes Qt read the English key names of the table whatever the user's
        // language is; the native form would expect translated names.
        QList<QKeySequence> seqs{QKeySequence(keys, QKeySequence::PortableText)};
        // Shift+Tab arrives as Backtab.
        if (keys.contains(QLatin1String("Shift+Tab")))
            seqs << QKeySequence(QString(keys).replace(QLatin1String("Shift+Tab"), QLatin1String("Shift+Backtab")),
                                 QKeySequence::PortableText);
        // For "dxPriorWindow" the list holds two sequences, "Ctrl+Shift+Tab" and
        // "Ctrl+Shift+Backtab"; other rows with keys get one. The first is the primary one, which
        // menus show, so the spelling from the table has to stay in front.
        a->setShortcuts(seqs);
    }
    // Only the first character is tested, so the table must hold "" and not a null pointer where
    // there is no icon. The same goes for the hint below.
    if (*c.icon)
        a->setIcon(QIcon::fromTheme(QString::fromUtf8(c.icon)));
    // "dxSaveAll" has no hint of its own and gets "Сохранить все" from its caption, while "dxSave"
    // uses the "Сохранить файл" given in its row.
    const QString hint = *c.hint ? QString::fromUtf8(c.hint) : PlainCaption(QString::fromUtf8(c.caption));
    a->setStatusTip(hint);
    a->setToolTip(hint);
    // This has to be done before BuildMainMenus checks the starting items of its groups, as only a
    // checkable action shows a check mark.
    a->setCheckable(c.check);
    // Set per action, this overrides the application-wide setting that can hide icons in menus.
    a->setIconVisibleInMenu(true);
}

// Short helpers for BuildMainMenus, which makes one on its stack. It holds only a pointer to the
// window and owns nothing: the menus it creates belong to the parents passed in.
struct TBuilder {
    TfmZKLMain* m;

    // The result is used without a test by the helpers below, so the name has to be one for which
    // the window has an action.
    QAction* cmd(const char* name) const { return m->Command(QString::fromLatin1(name)); }

    // Every menu is made as a TBarMenu, since any of them may come to hold a drop-down item. The
    // parent only owns the menu and does not show it; it still matters for behaviour, because
    // LeaveToTheDocument recognises a top menu by its menu bar parent.
    QMenu* menu(QWidget* parent, const char* objectName, const QString& title) const
    {
        auto* mn = new TBarMenu(title, parent);
        mn->setObjectName(QString::fromLatin1(objectName));
        // The menu and the action that represents it carry the same name, so a search by object
        // name must also give the type to tell them apart.
        mn->menuAction()->setObjectName(QString::fromLatin1(objectName));
        // ApplyCommandText gives the commands tool tips; with this off they appear over tool
        // buttons but not over menu items.
        mn->setToolTipsVisible(false);
        return mn;
    }

    // Adds items: a command name, "|" for a separator.
    void add(QMenu* mn, std::initializer_list<const char*> names) const
    {
        // Items are appended in the order given. A command stays one shared action in all the
        // menus that list it, while each "|" makes a new separator. Naming a command twice in one
        // menu would move it to the later place, as a widget holds an action once.
        for (const char* n : names) {
            if (n[0] == '|' && n[1] == 0)
                mn->addSeparator();
            else
                mn->addAction(cmd(n));
        }
    }

    // A drop-down button: hovering shows the drop-down, a click runs the command.
    void dropDown(const char* name, QMenu* dropDownMenu) const
    {
        QAction* a = cmd(name);
        // The action does not take ownership of the menu, which stays with its parent. From here
        // on a->menu() is set, and MakeToolBar relies on that, so drop-downs must be attached
        // before the toolbars are built.
        a->setMenu(dropDownMenu);
        // Without this mark TBarMenu would treat the item as a plain sub-menu, and a click or
        // Enter would open it instead of running the command.
        a->setProperty("zklDropDown", true);
    }
};

QToolBar* MakeToolBar(TfmZKLMain* m, const QString& caption, const QString& objectName,
                      std::initializer_list<const char*> names)
{
    auto* tb = new QToolBar(caption, m);
    // QMainWindow saves and restores a toolbar's place by its object name, so changing the name
    // would cut the bar off from a saved layout. It differs from the visible caption:
    // "Стандартная" has the object name "Файл".
    tb->setObjectName(objectName);
    // The bottom edge is left out, so the user can dock a bar at the top, left or right only.
    tb->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea);
    tb->setIconSize(QSize(16, 16));
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const char* n : names) {
        if (n[0] == '|' && n[1] == 0) {
            tb->addSeparator();
            continue;
        }
        QAction* a = m->Command(QString::fromLatin1(n));
        tb->addAction(a);
        // For buttons with a drop-down, such as "dxOpen" or "dxSetMark", this gives a separate
        // arrow: the main part runs the command and the arrow opens the menu. The menu is looked
        // at only now, so one attached later would not get the arrow. The cast skips an action
        // whose widget is not a QToolButton.
        if (a->menu())
            if (auto* b = qobject_cast<QToolButton*>(tb->widgetForAction(a)))
                b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return tb;
}

} // namespace

// Meant to run once per window, as each call creates new menus, groups and toolbars. The order
// matters: command texts first, then the drop-downs, which the menus and toolbars rely on, then
// the menu bar, then the pop-up menus that reuse its sub-menus, and the toolbars last.
void BuildMainMenus(TfmZKLMain* m, TMainMenus& mm)
{
    for (const TCommandText& c : CommandTable())
        ApplyCommandText(m->Command(QString::fromLatin1(c.name)), c);
    // Every command's keys work in the whole window, also those only in pop-ups.
    for (const TCommandText& c : CommandTable())
        m->addAction(m->Command(QString::fromLatin1(c.name)));

    TBuilder b{m};

    // ---- drop-downs and lists filled by their owners
    mm.pmRecentFiles = b.menu(m, "pmRecentFiles", QString());
    // The two lists are children of pmRecentFiles and go when it goes. They start empty here, with
    // "dxNoRecentFiles" standing between them as the "<нет файлов>" entry.
    mm.dxProjects = b.menu(mm.pmRecentFiles, "dxProjects", QStringLiteral("Проекты"));
    mm.dxRecentFiles = b.menu(mm.pmRecentFiles, "dxRecentFiles", QStringLiteral("Файлы"));
    mm.pmRecentFiles->addMenu(mm.dxProjects);
    mm.pmRecentFiles->addSeparator();
    b.add(mm.pmRecentFiles, {"dxNoRecentFiles"});
    mm.pmRecentFiles->addMenu(mm.dxRecentFiles);
    mm.pmRecentFiles->addSeparator();
    b.add(mm.pmRecentFiles, {"dxClearRecentFiles"});
    // Makes the list the drop-down of "&Открыть файл...", both in the menus and on the toolbar,
    // because all of them show the same action.
    b.dropDown("dxOpen", mm.pmRecentFiles);

    mm.pmMarks = b.menu(m, "pmMarks", QString());
    mm.markGroup = new QActionGroup(m);
    // Exactly one kind is to be chosen: checking another unchecks the last one, and clicking the
    // checked kind again leaves it checked.
    mm.markGroup->setExclusive(true);
    for (const char* n : {"dxMarkArr", "dxMarkQues", "dxMarkWar", "dxMarkBug", "dxMarkErr"})
        mm.markGroup->addAction(b.cmd(n));
    // An exclusive group does not pick an item by itself, so the first kind is checked here;
    // otherwise no kind would be marked until the user's first choice.
    b.cmd("dxMarkArr")->setChecked(true);
    // "dxDelMark" is in the menu but not in the group: it is a plain command and must not take the
    // check mark away from the chosen kind.
    b.add(mm.pmMarks, {"dxMarkArr", "dxMarkQues", "dxMarkWar", "dxMarkBug", "dxMarkErr", "|", "dxDelMark"});
    b.dropDown("dxSetMark", mm.pmMarks);

    // Both history menus are still empty here. They are attached now all the same, so that the
    // "Назад" and "Вперед" buttons get their arrows when the toolbar is made.
    mm.pmHistoryPrior = b.menu(m, "pmHistoryPrior", QString());
    mm.pmHistoryNext = b.menu(m, "pmHistoryNext", QString());
    b.dropDown("dxGotoPrior", mm.pmHistoryPrior);
    b.dropDown("dxGotoNext", mm.pmHistoryNext);

    mm.mpHighlighters = b.menu(m, "mpHighlighters", QString());
    mm.hlGroup = new QActionGroup(m);
    // Unlike the group of mark kinds, this one allows no item to be checked: clicking the checked
    // language clears it. At most one is checked at a time.
    mm.hlGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    static const struct { const char* name; int tag; } hl[] = {
        {"dxHLHTML", 1}, {"dxHLXML", 2}, {"dxHLVrml", 3}, {"dxHLPerl", 4}, {"dxHLJava", 5},
        {"dxHLJS", 6},   {"dxHLVBS", 7}, {"dxHLCSS", 8},  {"dxHLPHP", 9}, {"dxHLNone", 0},
    };
    // The rows are in menu order, and the tag is stored on the action so that a handler can read
    // it from data() instead of comparing names. For example, "dxHLCSS" carries 8.
    for (const auto& h : hl) {
        QAction* a = b.cmd(h.name);
        a->setData(h.tag);
        mm.hlGroup->addAction(a);
        // Tag 0 belongs to "dxHLNone", the last row, so the separator falls between the nine
        // languages and "&Отменить". A new language has to go before that row.
        if (h.tag == 0)
            mm.mpHighlighters->addSeparator();
        mm.mpHighlighters->addAction(a);
    }
    b.cmd("dxHLHTML")->setChecked(true);
    // The language buttons must work while the scheme designer behind
    // "Подсветка &синтаксиса..." is not there, so the drop-down is a menu of
    // its own that ends with the designer's command.
    mm.mpHighlighters->setTitle(QString::fromUtf8(FindCommandText(QStringLiteral("dxHighlighters"))->caption));
    // A title and an icon are needed here, unlike for the other drop-downs, because this menu is
    // also shown as a sub-menu and as a toolbar button, and both take their text and picture from
    // the menu's own action.
    mm.mpHighlighters->setIcon(QIcon::fromTheme(QStringLiteral("format-text-code")));
    mm.mpHighlighters->addSeparator();
    mm.mpHighlighters->addAction(b.cmd("dxHighlighters"));

    // A new QActionGroup is exclusive by default, so checking one selection mode unchecks the
    // others. No starting mode is checked here.
    mm.selModeGroup = new QActionGroup(m);
    for (const char* n : {"dxSelNormal", "dxSelLine", "dxSelColumn"})
        mm.selModeGroup->addAction(b.cmd(n));

    // ---- "&Файл"
    QMenuBar* bar = m->menuBar();
    // The top menus have the bar as parent, which LeaveToTheDocument depends on. Being its child
    // does not yet put a menu on the bar; that is done further down, when all of them are filled.
    mm.miFiles = b.menu(bar, "miFiles", QStringLiteral("&Файл"));
    mm.dxNewWithTemplate = b.menu(mm.miFiles, "dxNewWithTemplate", QStringLiteral("Новый по шаблону"));
    mm.dxNewWithTemplate->setIcon(QIcon::fromTheme(QStringLiteral("document-new-from-template")));
    b.add(mm.dxNewWithTemplate, {"dxNoTemplates"});
    // This menu, "saving" and "projects" are kept in local variables because pmWindows shows the
    // very same objects later. They belong to miFiles, and a change to one is seen in both places.
    QMenu* fromFile = b.menu(mm.miFiles, "dxFromFile", QStringLiteral("&Из файла"));
    b.add(fromFile, {"dxInsertFromFile", "dxAddFromFile"});
    QMenu* saving = b.menu(mm.miFiles, "dxSaveCommands", QStringLiteral("Сохранение"));
    saving->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    b.add(saving, {"dxSave", "dxCancelSave", "|", "dxSaveAs", "dxSaveCopy", "dxSaveAll", "|", "dxRevert"});
    QMenu* projects = b.menu(mm.miFiles, "dxWG", QStringLiteral("Проекты"));
    projects->setIcon(QIcon::fromTheme(QStringLiteral("project-open")));
    b.add(projects, {"dxSaveWG", "|", "dxLoadWG", "dxCloseWG"});
    b.add(mm.miFiles, {"dxNew"});
    mm.miFiles->addMenu(mm.dxNewWithTemplate);
    mm.miFiles->addSeparator();
    b.add(mm.miFiles, {"dxOpen", "dxFastOpen"});
    mm.miFiles->addMenu(fromFile);
    mm.miFiles->addMenu(saving);
    mm.miFiles->addSeparator();
    mm.miFiles->addMenu(projects);
    b.add(mm.miFiles, {"|", "dxPrint", "dxPreview", "dxPageSetup", "dxPrinterSetup", "|", "dxExit"});

    // ---- "&Правка"
    mm.miEdit = b.menu(bar, "miEdit", QStringLiteral("&Правка"));
    // "buffer", "insCommands", "selMode", "blockIndent", "modes" and "folding" are shown a second
    // time in the editor's context menu below, so an item added to one of them appears there too.
    QMenu* buffer = b.menu(mm.miEdit, "dxBuffer", QStringLiteral("В буфер"));
    buffer->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    b.add(buffer, {"dxCutAndAppend", "dxCopyAndAppend", "|", "dxCopyFileName", "|", "dxCopyAsHTML", "dxCopyAsRTF",
                   "dxCopyAsTex"});
    QMenu* insCommands = b.menu(mm.miEdit, "dxInsCommands", QStringLiteral("Вставить в редактор"));
    b.add(insCommands, {"dxSymbols", "dxColorsCodes"});
    QMenu* selMode = b.menu(mm.miEdit, "dxSelMode", QStringLiteral("Режим выделения"));
    b.add(selMode, {"dxSelNormal", "dxSelLine", "dxSelColumn"});
    QMenu* blockIndent = b.menu(mm.miEdit, "dxBlockIndent", QStringLiteral("Выделенный текст"));
    b.add(blockIndent, {"dxUnIndent", "dxIndent", "|", "dxChangeTextCase", "dxComment", "|", "dxRus2Eng", "|",
                        "dxChangeLayout2Rus", "dxChangeLayout2Eng", "|", "dxRecode"});
    QMenu* modes = b.menu(mm.miEdit, "dxModes", QStringLiteral("Режимы"));
    b.add(modes, {"dxOverride", "dxReadOnly", "dxSpecSymbols", "dxWordWrap"});
    QMenu* folding = b.menu(mm.miEdit, "dxCodeFolding", QStringLiteral("Сворачивание кода"));
    b.add(folding, {"dxFoldingCollapse", "dxFoldingExpand"});
    b.add(mm.miEdit, {"dxUndo", "dxRedo", "|", "dxCut", "dxCopy", "dxPaste"});
    mm.miEdit->addMenu(buffer);
    mm.miEdit->addSeparator();
    mm.miEdit->addMenu(insCommands);
    mm.miEdit->addSeparator();
    b.add(mm.miEdit, {"dxSelectAll"});
    mm.miEdit->addMenu(selMode);
    mm.miEdit->addMenu(blockIndent);
    mm.miEdit->addSeparator();
    mm.miEdit->addMenu(modes);
    mm.miEdit->addMenu(folding);

    // ---- "По&иск"
    mm.dxSearch = b.menu(bar, "dxSearch", QStringLiteral("По&иск"));
    QMenu* jumps = b.menu(mm.dxSearch, "dxGotoCommands", QStringLiteral("Переходы по коду"));
    b.add(jumps, {"dxGotoPrior", "dxGotoNext"});
    QMenu* setMarker = b.menu(mm.dxSearch, "dxSetMarker", QStringLiteral("Установить метку"));
    QMenu* goToMarker = b.menu(mm.dxSearch, "dxGoToMarker", QStringLiteral("Перейти к метке"));
    // The names are put together from the digit, so 3 gives "dxSetMarker3" and "dxGoToMarker3".
    // The table must have a row for each digit from 0 to 9 in both series, or the item has no
    // caption.
    for (int i = 0; i < 10; ++i) {
        setMarker->addAction(m->Command(QStringLiteral("dxSetMarker%1").arg(i)));
        goToMarker->addAction(m->Command(QStringLiteral("dxGoToMarker%1").arg(i)));
    }
    setMarker->setIcon(QIcon::fromTheme(QStringLiteral("bookmark-new")));
    goToMarker->setIcon(QIcon::fromTheme(QStringLiteral("bookmarks")));
    b.add(mm.dxSearch, {"dxFind", "dxFindInFiles", "|", "dxFindPrior", "dxFindNext", "|", "dxReplace", "|", "dxGo"});
    mm.dxSearch->addMenu(jumps);
    b.add(mm.dxSearch, {"|", "dxSetMark", "dxDelMarks"});
    mm.dxSearch->addMenu(setMarker);
    mm.dxSearch->addMenu(goToMarker);

    // ---- "&Вид"
    mm.miView = b.menu(bar, "miView", QStringLiteral("&Вид"));
    // Left empty for now: its items are the show/hide actions of the toolbars, which do not exist
    // until the end of this function.
    mm.dxToolbars = b.menu(mm.miView, "dxToolbars", QStringLiteral("Панели инс&трументов"));
    mm.dxToolbars->setIcon(QIcon::fromTheme(QStringLiteral("configure-toolbars")));
    mm.miView->addMenu(mm.dxToolbars);
    b.add(mm.miView, {"dxInterface", "dxLayoutRestore", "|", "dxCodeExplorer", "dxFilesManager", "dxManuals", "|",
                      "dxFilesList", "dxDPFindInFiles", "dxUserClipboard", "|", "dxDescriptionHint"});

    // ---- "С&ервис"
    mm.miService = b.menu(bar, "miService", QStringLiteral("С&ервис"));
    QMenu* macros = b.menu(mm.miService, "dxMacros", QStringLiteral("&Макросы"));
    macros->setIcon(QIcon::fromTheme(QStringLiteral("media-record")));
    b.add(macros, {"dxRecord", "dxStopRecord", "|", "dxChooseMacro", "dxPlayMacros"});
    // The closing "|" separates these commands from the macro sub-menu, which is added by a
    // separate call because add() takes command names only.
    b.add(mm.miService, {"dxPreviewOrEdit", "dxPreviewInBrowser", "dxCheckCode", "|", "dxAutoComplete",
                         "dxAutoCorrect", "dxUserBuffer", "|", "dxTemplates", "dxExtAssociate", "dxCompareFiles", "|"});
    mm.miService->addMenu(macros);
    mm.miService->addSeparator();
    mm.miService->addMenu(mm.mpHighlighters);
    b.add(mm.miService, {"dxParams"});

    // ---- "&Окно"
    mm.miWindow = b.menu(bar, "miWindow", QStringLiteral("&Окно"));
    mm.dxChildren = b.menu(mm.miWindow, "dxChildren", QStringLiteral("&Открытые формы"));
    mm.dxChildren->setIcon(QIcon::fromTheme(QStringLiteral("document-multiple")));
    mm.miWindow->addMenu(mm.dxChildren);
    b.add(mm.miWindow, {"dxDuplicateWindow", "|", "dxCascade", "dxHTile", "dxVTile", "|", "dxPriorWindow",
                        "dxNextWindow", "|", "dxArrangeIcons", "dxMinimizeAllWindows", "|", "dxCloseAllExceptCur",
                        "dxCloseAllWindows", "dxClose"});

    // ---- "&Справка"
    mm.miHelp = b.menu(bar, "miHelp", QStringLiteral("&Справка"));
    b.add(mm.miHelp, {"dxShowManuals", "|", "dxWhatText", "|", "dxNewInVer", "dxAdvices", "|", "dxThanks", "|",
                      "dxGoToSite", "dxSendEmail", "|", "dxHelp", "dxAbout"});

    // The order of this list is the order of the titles on the bar and should match
    // TopMenuCaptions.
    for (QMenu* top : {mm.miFiles, mm.miEdit, mm.dxSearch, mm.miView, mm.miService, mm.miWindow, mm.miHelp})
        bar->addMenu(top);

    // ---- pmWindows: the File items, then the Window items
    mm.pmWindows = b.menu(m, "pmWindows", QString());
    b.add(mm.pmWindows, {"dxNew"});
    // A sub-menu can be shown in several menus, because addMenu adds only its action and leaves
    // the ownership where it was. Here it still belongs to miFiles.
    mm.pmWindows->addMenu(mm.dxNewWithTemplate);
    mm.pmWindows->addSeparator();
    b.add(mm.pmWindows, {"dxOpen", "dxFastOpen"});
    mm.pmWindows->addMenu(fromFile);
    mm.pmWindows->addMenu(saving);
    mm.pmWindows->addSeparator();
    mm.pmWindows->addMenu(projects);
    mm.pmWindows->addSeparator();
    b.add(mm.pmWindows, {"dxPrint", "dxPreview", "|"});
    mm.pmWindows->addMenu(mm.dxChildren);
    b.add(mm.pmWindows, {"dxDuplicateWindow", "|", "dxCascade", "dxHTile", "dxVTile", "|", "dxPriorWindow",
                         "dxNextWindow", "|", "dxArrangeIcons", "dxMinimizeAllWindows", "|", "dxCloseAllExceptCur",
                         "dxCloseAllWindows", "dxClose"});

    // ---- pmEditor, the editor's context menu
    mm.pmEditor = b.menu(m, "pmEditor", QString());
    b.add(mm.pmEditor, {"dxWhatText", "|", "dxPreviewOrEdit", "dxPreviewInBrowser", "dxCheckCode", "|", "dxUndo",
                        "dxRedo", "|", "dxCut", "dxCopy", "dxPaste"});
    mm.pmEditor->addMenu(buffer);
    mm.pmEditor->addSeparator();
    // This is the same menu object as on the bar, and its parent is still the bar. That is why
    // LeaveToTheDocument also compares the bar's active action before it ends the bar's keyboard
    // mode.
    mm.pmEditor->addMenu(mm.dxSearch);
    mm.pmEditor->addSeparator();
    mm.pmEditor->addMenu(insCommands);
    mm.pmEditor->addSeparator();
    b.add(mm.pmEditor, {"dxSelectAll"});
    mm.pmEditor->addMenu(selMode);
    mm.pmEditor->addMenu(blockIndent);
    mm.pmEditor->addSeparator();
    mm.pmEditor->addMenu(modes);
    mm.pmEditor->addMenu(folding);
    mm.pmEditor->addSeparator();
    mm.pmEditor->addMenu(macros);
    mm.pmEditor->addSeparator();
    mm.pmEditor->addMenu(mm.mpHighlighters);
    b.add(mm.pmEditor, {"dxParams"});

    // ---- toolbars
    mm.tbStandard = MakeToolBar(m, QStringLiteral("Стандартная"), QStringLiteral("Файл"),
                                {"dxNew", "dxOpen", "dxInsertFromFile", "|", "dxSave", "dxSaveAs", "dxSaveAll", "|",
                                 "dxClose", "dxDuplicateWindow", "|", "dxPreview", "dxPrint", "|", "dxCheckCode",
                                 "dxPreviewOrEdit", "|", "dxCascade", "dxHTile", "dxVTile", "|", "dxPriorWindow",
                                 "dxNextWindow", "|", "dxWhatText", "dxHelp", "dxAbout", "|", "dxExit"});
    // "dxHighlighters" in this list only marks the place for the language button, which replaces
    // it below. If it were dropped from the list, the button would be added at the end of the bar.
    mm.tbEdit = MakeToolBar(m, QStringLiteral("Редактирование"), QStringLiteral("Правка"),
                            {"dxUndo", "dxRedo", "|", "dxCut", "dxCopy", "dxPaste", "|", "dxChangeTextCase",
                             "dxComment", "dxRecode", "|", "dxReadOnly", "dxSpecSymbols", "dxWordWrap", "|", "dxFind",
                             "dxFindInFiles", "|", "dxFindPrior", "dxFindNext", "|", "dxReplace", "dxGo", "|",
                             "dxGotoPrior", "dxGotoNext", "|", "dxSetMark", "|", "dxAutoComplete", "dxAutoCorrect",
                             "dxTemplates", "|", "dxHighlighters", "|", "dxParams"});
    // Each bar on a row of its own: side by side they need some 1500
    // pixels, and the editing bar would hide half of its buttons.
    // The highlighter button opens its drop-down.
    QAction* designer = b.cmd("dxHighlighters");
    // The menu's own action has no command behind it and just stands for the menu, which makes it
    // fit for a button whose only job is to open the languages.
    QAction* hlButton = mm.mpHighlighters->menuAction();
    // Inserted before the old button is removed, because insertAction needs that one as the
    // position.
    mm.tbEdit->insertAction(designer, hlButton);
    // Takes the designer's command off this bar only. The action lives on in the highlighter menu
    // and in the window's action list.
    mm.tbEdit->removeAction(designer);
    // InstantPopup opens the menu on a press anywhere on the button. The arrow style of
    // MakeToolBar would leave a main part that does nothing useful here.
    if (auto* tb = qobject_cast<QToolButton*>(mm.tbEdit->widgetForAction(hlButton)))
        tb->setPopupMode(QToolButton::InstantPopup);
    m->addToolBar(Qt::TopToolBarArea, mm.tbStandard);
    // The break has to be added between the two bars, since it applies to the bars that are added
    // after it.
    m->addToolBarBreak(Qt::TopToolBarArea);
    m->addToolBar(Qt::TopToolBarArea, mm.tbEdit);
    // Qt supplies this checkable action with each toolbar: it carries the bar's caption, follows
    // its visibility and shows or hides it, so no handler is needed. It belongs to the toolbar.
    mm.dxToolbars->addAction(mm.tbStandard->toggleViewAction());
    mm.dxToolbars->addAction(mm.tbEdit->toggleViewAction());
}

} // namespace zkl
