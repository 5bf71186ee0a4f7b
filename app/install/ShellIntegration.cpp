/*
 * Writes, queries and removes the program's shell entries through TRegistry, and offers a dialog
 * that edits them. An extension key's default value names a class, and the verbs and icon hang
 * under that class, so association checks and edit-verb changes first resolve the class through
 * ClassOf. ShellCommandText is both what gets written and what the queries compare with, so an
 * executable override has to be set before either happens. Extensions outside the built-in
 * document types are also listed under NewExts, from which the dialog refills its list. The dialog
 * applies a change as soon as a control is used, not when it closes.
 */
#include "app/install/ShellIntegration.h"

#include "app/mainwindow/MainWindow.h"
#include "core/Constants.h"
#include "core/Routines.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QIcon>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkl {

namespace {

// One string shared by the getter and the setter, handed out by reference so that it can be
// assigned. Empty means that no override is set and the running executable counts.
QString& ExecutableOverride()
{
    static QString path;
    return path;
}

const QString kOpenWithKey = QStringLiteral("\\*\\shell\\Открыть в Zelkora");
const QString kIeButtonKey =
    QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\Extensions\\{5E0C8E52-7A0B-4C8D-9E53-2B1F6A3C9D41}\\");
const QString kProgramPage = QStringLiteral("https://zelkora.example.org/");

QString NewExtsKey()
{
    return ZklSubKey(QStringLiteral("NewExts"));
}

// Takes the extension without its dot: "txt" gives "\.txt".
QString ExtKey(const QString& ext)
{
    return QStringLiteral("\\.") + ext;
}

// The default value of a key, or nothing when the key is missing.
std::optional<QString> DefaultOf(RegRoot root, const QString& key)
{
    TRegistry r(root);
    if (!r.OpenKeyReadOnly(key))
        return std::nullopt;
    // A key that exists without a default value gives an empty string, not nullopt, so callers can
    // tell it from a missing key.
    return r.ReadString(QString()).value_or(QString());
}

// Creates the key when it is missing. If the key can't be opened, nothing is written and the
// caller is not told.
void WriteDefault(RegRoot root, const QString& key, const QString& value)
{
    TRegistry r(root);
    if (r.OpenKey(key, true))
        r.WriteString(QString(), value);
}

// The class the extension's key names; empty when there is none.
QString ClassOf(const QString& ext)
{
    // A missing key, a missing default value and a blank one all come out as the same empty
    // string.
    return DefaultOf(RegRoot::ClassesRoot, ExtKey(ext)).value_or(QString()).trimmed();
}

// Gives the quoted path followed by the icon index, for example "/opt/z/zelkora",0 with the quotes
// around the path alone.
QString IconReference()
{
    return QLatin1Char('"') + ShellExecutable() + QStringLiteral("\",0");
}

} // namespace

QString ShellExecutable()
{
    return ExecutableOverride().isEmpty() ? QCoreApplication::applicationFilePath() : ExecutableOverride();
}

void SetShellExecutable(const QString& path)
{
    ExecutableOverride() = path;
}

QString ShellCommandText()
{
    // The %1 stays in the text as the placeholder for the file and is not filled in here. Entries
    // are recognised by comparing with this exact text, so a change to its quotes or blank makes
    // stored open-in commands look unregistered.
    return QLatin1Char('"') + ShellExecutable() + QStringLiteral("\" %1");
}

// ------------------------------------------------------------- open-in command

bool IsOpenWithRegistered()
{
    // A missing key gives nullopt, which is unequal to any string, so the result is false. A
    // command naming another path is false too; unlike IsExtAssociated, nothing is repaired.
    return DefaultOf(RegRoot::ClassesRoot, kOpenWithKey + QStringLiteral("\\command")) == ShellCommandText();
}

void RegisterOpenWith()
{
    WriteDefault(RegRoot::ClassesRoot, kOpenWithKey + QStringLiteral("\\command"), ShellCommandText());
}

// Deletes the parent of the command key that RegisterOpenWith wrote, so the menu entry itself goes
// and not just its command.
void UnregisterOpenWith()
{
    TRegistry r(RegRoot::ClassesRoot);
    if (r.KeyExists(kOpenWithKey))
        r.DeleteKey(kOpenWithKey);
}

// ------------------------------------------------------------- associations

bool IsUserExt(const QString& ext)
{
    return !DocumentExts.contains(ext);
}

bool IsEditVerbOnlyExt(const QString& ext)
{
    return EditVerbOnlyExts.contains(ext);
}

// This query can write: when it finds a copy of the program under another path, it associates the
// extension again so that the entry names the current executable. Types in EditVerbOnlyExts are
// judged by their edit verb, the rest by open.
bool IsExtAssociated(const QString& ext)
{
    const QString verb = IsEditVerbOnlyExt(ext) ? QStringLiteral("edit") : QStringLiteral("open");
    const QString cls = ClassOf(ext);
    if (cls.isEmpty())
        return false;
    // With "txt" linked to the class "txtfile" and the open verb, this reads
    // \txtfile\shell\open\command.
    const std::optional<QString> command =
        DefaultOf(RegRoot::ClassesRoot, QStringLiteral("\\%1\\shell\\%2\\command").arg(cls, verb));
    if (!command)
        return false;
    if (*command == ShellCommandText())
        return true;
    // A copy of the program elsewhere: the same program file name between
    // the first two double quotes. Another program whose name only
    // contains ours is not taken over.
    if (command->startsWith(u'"')) {
        // The search starts after the opening quote. For "/a/z" %1 the closing quote is at 5, and
        // mid(1, 4) gives /a/z. A missing closing quote gives -1 and an empty pair of quotes gives
        // 1, so end > 1 rejects both.
        const qsizetype end = command->indexOf(u'"', 1);
        if (end > 1 && QFileInfo(command->mid(1, end - 1)).fileName() == QFileInfo(ShellExecutable()).fileName()) {
            AssociateExt(ext);
            return true;
        }
    }
    return false;
}

// May be called again for an extension that is already associated: the same values are written
// once more. AddUserExt itself skips the built-in document types.
void AssociateExt(const QString& ext)
{
    if (IsEditVerbOnlyExt(ext))
        RegisterEditVerb(ext);
    else
        RegisterExtFull(ext);
    AddUserExt(ext);
}

// Undoes only what makes the extension count as associated. A fully registered type loses its link
// to the class while the class key stays; an edit-only type loses the verb and keeps its class.
void UnassociateExt(const QString& ext)
{
    if (IsEditVerbOnlyExt(ext))
        UnregisterEditVerb(ext);
    else
        ClearExtClass(ext);
    RemoveUserExt(ext);
}

// Links the extension to a class named after it, replacing whatever class it had: "abc" gets
// "abcfile". The class then receives its description, open verb, icon and edit verb.
void RegisterExtFull(const QString& ext)
{
    const QString cls = ext + QStringLiteral("file");
    const RegRoot root = RegRoot::ClassesRoot;
    WriteDefault(root, ExtKey(ext), cls);
    {
        // An empty NullFile value under ShellNew is the Windows convention for offering a new,
        // empty file of this type in the New menu.
        TRegistry r(root);
        if (r.OpenKey(ExtKey(ext) + QStringLiteral("\\ShellNew"), true))
            r.WriteString(QStringLiteral("NullFile"), QString());
    }
    const QString clsKey = QLatin1Char('\\') + cls;
    WriteDefault(root, clsKey, QStringLiteral("Документ ") + ext.toUpper());
    WriteDefault(root, clsKey + QStringLiteral("\\shell\\open\\command"), ShellCommandText());
    // The default value of the verb key is the menu caption; the command sits one level below it.
    WriteDefault(root, clsKey + QStringLiteral("\\shell\\open"), QStringLiteral("Открыть"));
    WriteDefault(root, clsKey + QStringLiteral("\\DefaultIcon"), IconReference());
    // Has to follow the write of the extension key above, because RegisterEditVerb reads the class
    // back from the store. Called earlier, it would add the verb to the previous class.
    RegisterEditVerb(ext);
}

void RegisterEditVerb(const QString& ext)
{
    QString cls = ClassOf(ext);
    // A type with no class of its own yet gets a bare one, so that the
    // user's choice is kept; a class that exists only gains the verb.
    if (cls.isEmpty()) {
        cls = ext + QStringLiteral("file");
        WriteDefault(RegRoot::ClassesRoot, ExtKey(ext), cls);
    }
    const QString clsKey = QLatin1Char('\\') + cls;
    WriteDefault(RegRoot::ClassesRoot, clsKey + QStringLiteral("\\shell\\edit\\command"), ShellCommandText());
    WriteDefault(RegRoot::ClassesRoot, clsKey + QStringLiteral("\\shell\\edit"), QStringLiteral("Изменить"));
}

// Removes the verb with its caption but keeps the class and the extension's link to it, even where
// RegisterEditVerb created them, since other verbs may use the class.
void UnregisterEditVerb(const QString& ext)
{
    const QString cls = ClassOf(ext);
    if (cls.isEmpty())
        return;
    TRegistry r(RegRoot::ClassesRoot);
    const QString key = QStringLiteral("\\%1\\shell\\edit").arg(cls);
    if (r.KeyExists(key))
        r.DeleteKey(key);
}

void ClearExtClass(const QString& ext)
{
    TRegistry r(RegRoot::ClassesRoot);
    // Passing false keeps a missing key from being created just to be emptied. The default value
    // is blanked and the key stays, so its ShellNew entry remains; ClassOf then returns empty and
    // the extension counts as not associated.
    if (r.OpenKey(ExtKey(ext), false))
        r.WriteString(QString(), QString());
}

void AddUserExt(const QString& ext)
{
    if (!IsUserExt(ext))
        return;
    TRegistry r;
    // The extension is both the name and the data of its value, so adding it twice rewrites one
    // value and makes no duplicate.
    if (r.OpenKey(NewExtsKey(), true))
        r.WriteString(ext, ext);
}

void RemoveUserExt(const QString& ext)
{
    TRegistry r;
    if (r.OpenKey(NewExtsKey(), false) && r.ValueExists(ext))
        r.DeleteValue(ext);
}

QStringList UserExts()
{
    QStringList out;
    TRegistry r;
    if (!r.OpenKey(NewExtsKey(), false))
        return out;
    // The names carry the list, not the data. Blank names are skipped because the key's default
    // value has an empty name and is no extension.
    for (const QString& name : r.GetValueNames())
        if (!name.trimmed().isEmpty())
            out << name;
    return out;
}

// " .PHP " becomes "php". Only one leading dot is removed, so "..php" and "tar.gz" still hold a
// dot and give an empty result. Empty input and a lone "." give empty too, so a caller that wants
// to report bad input must look at the original text. Letters of any alphabet pass, not just Latin
// ones.
QString NormalizeNewExt(const QString& text)
{
    QString t = text.trimmed().toLower();
    // ".php" is the extension php, as users write it.
    if (t.startsWith(u'.'))
        t.remove(0, 1);
    for (const QChar c : t)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-'))
            return {};
    return t;
}

// ------------------------------------------------------------- browser button

bool IeButtonRegistered()
{
    return TRegistry(RegRoot::LocalMachine).KeyExists(kIeButtonKey);
}

void RegisterIeButton()
{
    TRegistry r(RegRoot::LocalMachine);
    // Without the right to write, nothing is written and nothing is said.
    if (!r.OpenKey(kIeButtonKey, true))
        return;
    const QString icon = DataDir() + QStringLiteral("/ZKL.ico");
    const QPair<const char*, QString> values[] = {
        {"ButtonText", QStringLiteral("Zelkora")},
        {"MenuText", QStringLiteral("Zelkora")},
        {"MenuStatusBar", QStringLiteral("Страница программы Zelkora")},
        {"ClSid", QStringLiteral("{1FBA04EE-3024-11d2-8F1F-0000F87ABD16}")},
        {"Default Visible", QStringLiteral("Yes")},
        {"Exec", kProgramPage},
        {"HotIcon", icon},
        {"Icon", icon},
    };
    // The value names are plain ASCII, which is what allows QLatin1String here. A name with other
    // letters would need a QString.
    for (const auto& [name, value] : values)
        r.WriteString(QLatin1String(name), value);
}

void RemoveIeButton()
{
    TRegistry r(RegRoot::LocalMachine);
    if (r.KeyExists(kIeButtonKey))
        r.DeleteKey(kIeButtonKey);
}

// The unregister flag changes nothing, so both buttons on the support page lead to the same
// message.
bool RegisterShellExt(bool unregister, bool silent)
{
    Q_UNUSED(unregister);
    // The shell extension belongs to another desktop: nothing is written or
    // run here, so the registration never runs.
    if (!silent)
        ShowMessage(MsgKind::Warning, QStringLiteral("Возможность не поддерживается данной операционной системой!"),
                    MsgButtons::Ok);
    return false;
}

void RegisterShellEntries()
{
    RegisterOpenWith();
    RegisterIeButton();
    // Silent, so no message box appears when the entries are made without the user asking.
    RegisterShellExt(false, true);
}

// ------------------------------------------------------------- dialog

namespace {

// What the dialog's choices do on this system: they are kept by the
// program, but no file manager or browser reads them.
const QString kNotOnThisDesktopText = QStringLiteral(
    "На этой системе выбор сохраняется только в настройках программы: файловый менеджер его не читает. "
    "Программа открывает эти типы документов через свой ярлык (файл .desktop), где они перечислены.");
const QString kMenuNotOnThisDesktopText = QStringLiteral(
    "На этой системе эти пункты сохраняются только в настройках программы: контекстное меню файлового "
    "менеджера и панели браузеров не изменяются.");
const QString kBadExtensionText = QStringLiteral(
    "Расширение записывается без точки и может содержать только буквы, цифры, знаки \"_\" и \"-\"!");

void AddItem(QListWidget* box, const QString& text, int image)
{
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, box);
    item->setData(ImageIndexRole, image);
    // Image 0 a type the program supports, image 1 one it is registered for.
    item->setIcon(QIcon::fromTheme(image == 1 ? QStringLiteral("emblem-checked") : QStringLiteral("text-x-generic")));
}

QToolButton* Flat(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The order matters: the widgets are built, the lists filled, the signals connected, and the check
// boxes set last, after their handlers are in place.
TfmFilesAssociate::TfmFilesAssociate(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Ассоциировать файлы"));
    SetHelpContext(4);
    auto* lay = new QVBoxLayout(ClientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(ClientArea());
    lay->addWidget(PageControl);

    auto* exts = new QWidget(PageControl);
    auto* grid = new QGridLayout(exts);
    lbAvailable = new QListWidget(exts);
    lbAvailable->setObjectName(QStringLiteral("lbAvailable"));
    lbRegistered = new QListWidget(exts);
    lbRegistered->setObjectName(QStringLiteral("lbRegistered"));
    // Several rows can be selected at once; Move handles the whole selection.
    for (QListWidget* box : {lbAvailable, lbRegistered})
        box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* mid = new QWidget(exts);
    auto* ml = new QVBoxLayout(mid);
    sbRegAll = Flat(QStringLiteral(">>"), QStringLiteral("Перенести все"), mid);
    sbReg = Flat(QStringLiteral(">"), QStringLiteral("Перенести выделенные"), mid);
    sbUnReg = Flat(QStringLiteral("<"), QStringLiteral("Перенести выделенные"), mid);
    sbUnRegAll = Flat(QStringLiteral("<<"), QStringLiteral("Перенести все"), mid);
    ml->addStretch(1);
    for (QToolButton* b : {sbRegAll, sbReg, sbUnReg, sbUnRegAll})
        ml->addWidget(b);
    ml->addStretch(1);
    edAdd = new QLineEdit(exts);
    edAdd->setObjectName(QStringLiteral("edAdd"));
    // The limit counts a leading dot as well: ".html" just fits, while a pasted ".xhtml" is cut to
    // ".xhtm".
    edAdd->setMaxLength(5);
    sbAdd = new QPushButton(QStringLiteral("Добавить"), exts);
    sbAdd->setToolTip(QStringLiteral("Добавить свое расширение"));
    // Push buttons in a QDialog are auto-default, which lets Enter press them. Turned off, Enter
    // in the edit does not add an extension by way of this button.
    sbAdd->setAutoDefault(false);
    grid->addWidget(new QLabel(QStringLiteral("Поддерживаемые"), exts), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Зарегистрированные"), exts), 0, 2);
    grid->addWidget(lbAvailable, 1, 0, 2, 1);
    grid->addWidget(mid, 1, 1, 2, 1);
    // The registered list takes one row while its neighbours span two, which leaves the cell below
    // it for the edit and its button.
    grid->addWidget(lbRegistered, 1, 2);
    auto* add = new QHBoxLayout;
    add->addWidget(edAdd);
    add->addWidget(sbAdd);
    grid->addLayout(add, 2, 2);
    auto* extsNote = new QLabel(kNotOnThisDesktopText, exts);
    extsNote->setObjectName(QStringLiteral("lbExtsNote"));
    extsNote->setWordWrap(true);
    grid->addWidget(extsNote, 3, 0, 1, 3);
    PageControl->addTab(exts, QStringLiteral("Расширения"));

    auto* menu = new QWidget(PageControl);
    auto* mlay = new QVBoxLayout(menu);
    mlay->addWidget(new QLabel(QStringLiteral("Контекстное меню"), menu));
    // The box's own caption toggles it once; no second handler on it.
    cbAnyFile = new QCheckBox(QStringLiteral("Добавить команду \"Открыть в Zelkora\" в контекстное меню для каждого файла"),
                              menu);
    cbIEBtn = new QCheckBox(QStringLiteral("Добавить кнопку ZKL в панель инструментов Internet Explorer для быстрого "
                                           "перехода на страницу программы"),
                            menu);
    mlay->addWidget(cbAnyFile);
    mlay->addWidget(cbIEBtn);
    auto* menuNote = new QLabel(kMenuNotOnThisDesktopText, menu);
    menuNote->setObjectName(QStringLiteral("lbMenuNote"));
    menuNote->setWordWrap(true);
    mlay->addWidget(menuNote);
    mlay->addStretch(1);
    PageControl->addTab(menu, QStringLiteral("Меню"));

    auto* support = new QWidget(PageControl);
    auto* slay = new QVBoxLayout(support);
    slay->addWidget(new QLabel(QStringLiteral("Сведения о поддержке"), support));
    btPutToFileProps = new QPushButton(QStringLiteral("Поместить в свойства файлов"), support);
    btDelFromFileProps = new QPushButton(QStringLiteral("Убрать из свойств файлов"), support);
    for (QPushButton* b : {btPutToFileProps, btDelFromFileProps}) {
        b->setAutoDefault(false);
        slay->addWidget(b);
    }
    slay->addStretch(1);
    PageControl->addTab(support, QStringLiteral("Поддержка"));

    btClose->setText(QStringLiteral("&OK"));
    FormCreate();

    // FillAssocLists: the document types, the user's own, then the
    // associated ones moved over from the last to the first.
    for (const QString& e : DocumentExts)
        AddItem(lbAvailable, e, 0);
    // AddUserExt refuses the document types, so what it stores does not repeat an entry of the
    // loop above.
    for (const QString& e : UserExts())
        AddItem(lbAvailable, e, 0);
    // Runs backwards because takeItem shifts the later rows up; going forwards, the row after each
    // removed one would be skipped. The registered list therefore ends up reversed: a, b, c all
    // associated appear as c, b, a.
    for (int i = lbAvailable->count() - 1; i >= 0; --i) {
        const QString e = lbAvailable->item(i)->text();
        if (IsExtAssociated(e)) {
            AddItem(lbRegistered, e, 1);
            // takeItem hands ownership to the caller, so the item has to be deleted here.
            delete lbAvailable->takeItem(i);
        }
    }

    connect(sbRegAll, &QToolButton::clicked, this, &TfmFilesAssociate::sbRegAllClick);
    connect(sbReg, &QToolButton::clicked, this, &TfmFilesAssociate::sbRegClick);
    connect(sbUnReg, &QToolButton::clicked, this, &TfmFilesAssociate::sbUnRegClick);
    connect(sbUnRegAll, &QToolButton::clicked, this, &TfmFilesAssociate::sbUnRegAllClick);
    // The slot takes no argument, so the double-clicked item is dropped from the signal and the
    // selection decides what moves.
    connect(lbAvailable, &QListWidget::itemDoubleClicked, this, &TfmFilesAssociate::sbRegClick);
    connect(lbRegistered, &QListWidget::itemDoubleClicked, this, &TfmFilesAssociate::sbUnRegClick);
    connect(sbAdd, &QPushButton::clicked, this, &TfmFilesAssociate::sbAddClick);
    connect(cbAnyFile, &QCheckBox::toggled, this, [](bool on) { on ? RegisterOpenWith() : UnregisterOpenWith(); });
    connect(cbIEBtn, &QCheckBox::toggled, this, [](bool on) { on ? RegisterIeButton() : RemoveIeButton(); });
    connect(btPutToFileProps, &QPushButton::clicked, this, [] { RegisterShellExt(false, false); });
    connect(btDelFromFileProps, &QPushButton::clicked, this, [] { RegisterShellExt(true, false); });
    // A box that comes up checked runs its handler: the entry is written once more.
    cbAnyFile->setChecked(IsOpenWithRegistered());
    // Setting an unchecked box to false emits no toggled signal, so opening the dialog does not
    // run the removal handlers.
    cbIEBtn->setChecked(IeButtonRegistered());
}

// Moves all rows or the selected ones, changing the store for each before it appears in the other
// list. The rows are collected first, so the source list keeps its numbering while they are
// processed.
void TfmFilesAssociate::Move(QListWidget* from, QListWidget* to, bool all, bool associate)
{
    QList<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            rows << i;
    for (int i : rows) {
        const QString e = from->item(i)->text();
        associate ? AssociateExt(e) : UnassociateExt(e);
        AddItem(to, e, associate ? 1 : 0);
    }
    // Removes from the last row to the first so that the remaining numbers stay valid. With rows 1
    // and 3, taking 1 first would turn row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

void TfmFilesAssociate::sbRegAllClick() { Move(lbAvailable, lbRegistered, true, true); }
void TfmFilesAssociate::sbRegClick() { Move(lbAvailable, lbRegistered, false, true); }
void TfmFilesAssociate::sbUnRegClick() { Move(lbRegistered, lbAvailable, false, false); }
void TfmFilesAssociate::sbUnRegAllClick() { Move(lbRegistered, lbAvailable, true, false); }

// Associates the typed extension at once and shows it as registered. On a refusal the text stays
// in the edit for correction; it is cleared only after success.
void TfmFilesAssociate::sbAddClick()
{
    edAdd->setText(edAdd->text().trimmed());
    const QString ext = NormalizeNewExt(edAdd->text());
    if (ext.isEmpty()) {
        // An edit that was blank is ignored silently; the warning is for text that NormalizeNewExt
        // turned down.
        if (!edAdd->text().isEmpty())
            ShowMessage(MsgKind::Warning, kBadExtensionText, MsgButtons::Ok, this);
        return;
    }
    // The new text is already lower-cased but stored names may not be, so the comparison ignores
    // case.
    for (int i = 0; i < lbRegistered->count(); ++i) {
        if (lbRegistered->item(i)->text().compare(ext, Qt::CaseInsensitive) == 0) {
            ShowMessage(MsgKind::Information, QStringLiteral("Такое расширение уже зарегистрировано!"), MsgButtons::Ok,
                        this);
            return;
        }
    }
    AssociateExt(ext);
    // An extension already on offer is taken out of the available list, so it does not stand in
    // both lists.
    const QList<QListWidgetItem*> inAvailable = lbAvailable->findItems(ext, Qt::MatchExactly);
    if (!inAvailable.isEmpty())
        delete lbAvailable->takeItem(lbAvailable->row(inAvailable.first()));
    else
        AddUserExt(ext);
    AddItem(lbRegistered, ext, 1);
    lbRegistered->clearSelection();
    // AddItem appends, so the new entry is the last row; making it current selects it and brings
    // it into view.
    lbRegistered->setCurrentRow(lbRegistered->count() - 1);
    edAdd->clear();
}

void InstallShellIntegration(TfmZKLMain* main)
{
    // The dialog is built anew for each command, so its lists and boxes reflect the store at that
    // moment. The handler keeps a plain pointer to main, which must still exist whenever the
    // command runs.
    main->SetCommand(QStringLiteral("dxExtAssociate"), [main] {
        TfmFilesAssociate d(main);
        d.exec();
    });
}

} // namespace zkl
