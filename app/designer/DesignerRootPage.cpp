// The root page: the scheme's case and activity, its delimiters and the
// styles file the scheme takes its named styles from.
#include "app/designer/SchemeDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QXmlStreamReader>

#include "core/FileWalk.h"
#include "core/Routines.h"
#include "platform/MessageBox.h"

namespace zkl {

// Builds the scheme's root page, fills it from a node and writes the user's edits back into the
// design. Changes in the controls arrive at RootChange, which rereads the styles file when its
// name differs from readStyles_ and then hands the page's values to design_.RootChange. The check
// boxes also call FlushUpdate at once, while the line edits do not. ReadStylesFile leaves its
// outcome in syn_->Styles and stylesProblem_, and the browse button shows that problem to the
// user. The menu lambda looks up popRootMenu only when a menu is asked for, so BuildRuleMenus may
// run after this page is built.
QWidget* TfmDesigner::BuildRootPage()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    chCaseRoot = new QCheckBox(QStringLiteral("Учет регистра"));
    chEnabledRoot = new QCheckBox(QStringLiteral("Активность"));
    g->addWidget(chCaseRoot, 0, 0, 1, 2);
    g->addWidget(chEnabledRoot, 0, 2, 1, 2);
    auto* lbStyles = new QLabel(QStringLiteral("Файл стиля:"));
    edStylesFile = new QLineEdit(QStringLiteral("Standart.clr"));
    btStylesFile = new QPushButton(QStringLiteral("..."));
    btStylesFile->setFixedWidth(24);
    g->addWidget(lbStyles, 1, 0);
    g->addWidget(edStylesFile, 1, 1, 1, 2);
    g->addWidget(btStylesFile, 1, 3);
    auto* lbScheme = new QLabel(QStringLiteral("Цвет. схема:"));
    ComboBox2 = new QComboBox;
    ComboBox2->addItems({QStringLiteral("Standard"), QStringLiteral("Twinight"), QStringLiteral("FAR"),
                         QStringLiteral("Visual Studio")});
    g->addWidget(lbScheme, 2, 0);
    g->addWidget(ComboBox2, 2, 1, 1, 3);
    // The styles rows wait for Ctrl+Alt+Shift+F12.
    for (QWidget* w : std::initializer_list<QWidget*>{lbStyles, edStylesFile, btStylesFile, lbScheme, ComboBox2})
        w->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Разделители")), 3, 0, 1, 4);
    edDelimitersRoot = new QLineEdit;
    g->addWidget(edDelimitersRoot, 4, 0, 1, 4);
    auto* row = new QHBoxLayout;
    auto* a = new QPushButton(QStringLiteral("Нов. диапазон"));
    auto* b = new QPushButton(QStringLiteral("Нов. ключ. слова"));
    auto* c = new QPushButton(QStringLiteral("Нов. набор"));
    a->setObjectName(QStringLiteral("btAddRangeRoot"));
    b->setObjectName(QStringLiteral("btAddKeywordsRoot"));
    c->setObjectName(QStringLiteral("btAddSetRoot"));
    for (QPushButton* x : {a, b, c})
        row->addWidget(x);
    g->addLayout(row, 5, 0, 1, 4);
    // Row 6 is empty and takes the spare height, which keeps the rows above it together at the
    // top.
    g->setRowStretch(6, 1);
    connect(a, &QPushButton::clicked, this, [this] { Guard([this] { DoAddRangeToRoot(); }); });
    connect(b, &QPushButton::clicked, this, [this] { Guard([this] { DoAddKeywordToRoot(); }); });
    connect(c, &QPushButton::clicked, this, [this] { Guard([this] { DoAddSetToRoot(); }); });
    for (QCheckBox* ch : {chCaseRoot, chEnabledRoot})
        connect(ch, &QCheckBox::toggled, this, [this] { Guard([this] { RootChange(); FlushUpdate(); }); });
    for (QLineEdit* e : {edDelimitersRoot, edStylesFile})
        connect(e, &QLineEdit::textChanged, this, [this] { Guard([this] { RootChange(); }); });
    connect(btStylesFile, &QPushButton::clicked, this, [this] {
        Guard([this] {
            const QString path = AskFile(QtNameFilters(QStringLiteral("CLR files (*.clr)|*.clr|All Files (*.*)|*.*")), false);
            if (path.isEmpty())
                return;
            // setText fires textChanged at once, so RootChange and ReadStylesFile have run and
            // stylesProblem_ is settled before the next statement. If the same path was already in
            // the field, no signal comes and the earlier result still stands.
            edStylesFile->setText(path);
            // Typing a name reads quietly; a file chosen here that cannot
            // serve the scheme is said so.
            if (!stylesProblem_.isEmpty())
                ShowMessage(MsgKind::Warning, stylesProblem_, MsgButtons::Ok, this);
            ComboBox2->clear();
            QFile f(path);
            // The size is asked by name before the file is opened, so a file over the limit is
            // neither opened nor read and the list stays empty.
            if (f.size() <= kMaxSchemeFileSize && OpenRegularFile(f)) {
                QXmlStreamReader x(SchemeBytesToText(f.readAll()));
                while (!x.atEnd() && !x.hasError()) {
                    // A DTD stands before the root element, so a file that has one adds no names
                    // to the list.
                    if (x.readNext() == QXmlStreamReader::DTD)
                        break;
                    // The element name matches in any case, but the attribute must be spelled
                    // "Name". If the XML breaks off later, the names found up to there stay in the
                    // list.
                    if (x.isStartElement() && x.name().compare(QLatin1String("Scheme"), Qt::CaseInsensitive) == 0)
                        ComboBox2->addItem(x.attributes().value(QLatin1String("Name")).toString());
                }
            }
            ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        });
    });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popRootMenu->popup(page->mapToGlobal(p)); });
    return page;
}

// setChecked and setText fire the same signals as the user's edits, and RootChange holds back only
// while design_.Updating is set. Without that flag a half-filled page would be written back, for
// example with the previous delimiters, which are replaced last.
void TfmDesigner::FillRootPage(TDesignNode* node)
{
    // RangeOf is dereferenced unchecked, so the node must be one that has a range.
    const TRootPage p = RootPageOf(*TSchemeDesign::RangeOf(node));
    chEnabledRoot->setChecked(p.Enabled);
    SetControlAttributes(node, true);
    chCaseRoot->setChecked(p.CaseSensitive);
    edStylesFile->setText(syn_->StylesFile);
    // The name now shown counts as read, so the next RootChange does not load the file again.
    readStyles_ = syn_->StylesFile;
    edDelimitersRoot->setText(p.Delimiters);
    PageControl->setCurrentWidget(tabRoot);
    RuleMenu = popRootMenu;
}

// Loads the named styles file and applies it, or leaves syn_->Styles null. An empty name or a
// missing file gives no message; a file outside the schemes folder or one that fails to load puts
// its reason in stylesProblem_.
void TfmDesigner::ReadStylesFile(const QString& name)
{
    // Recorded before anything can fail, so a bad name is tried once and not again at every later
    // change on the page.
    readStyles_ = name;
    syn_->StylesFile = name;
    // A bare name is looked for in the schemes folder; a path elsewhere
    // counts as missing. The old list stays alive for the rules that took
    // its styles.
    QString path;
    // The canonical path has links and ".." resolved and is empty when the folder does not exist,
    // in which case no file is accepted.
    const QString canonDir = QFileInfo(schemesDir_).canonicalFilePath();
    const QFileInfo fi(name.contains(QLatin1Char('/')) ? name : QDir(schemesDir_).filePath(name));
    // The added slash makes the prefix end at a folder name: with the folder /s/schemes,
    // /s/schemes/a.clr passes, while /s/schemes2/a.clr and /s/schemes/../a.clr, which resolves to
    // /s/a.clr, do not.
    if (!name.isEmpty() && fi.isFile() && !canonDir.isEmpty()
        && fi.canonicalFilePath().startsWith(canonDir + QLatin1Char('/')))
        path = fi.canonicalFilePath();
    stylesProblem_.clear();
    if (path.isEmpty()) {
        syn_->Styles.reset();
        if (!name.isEmpty() && fi.isFile())
            stylesProblem_ = FormatText(
                QStringLiteral("Файл стилей \"%s\" не прочитан: схема берет файл стилей только из папки схем "
                               "\"%s\". Скопируйте файл туда и выберите его там."),
                {name, QDir::toNativeSeparators(schemesDir_)});
        return;
    }
    // The list is loaded aside and handed to syn_ only after Load has returned, so a half-read
    // list never gets there.
    auto styles = std::make_shared<TSynUniStyles>();
    styles->FileName = path;
    try {
        styles->Load();
        syn_->Styles = styles;
        design_.ApplyStyles();
    } catch (const ESynUniError& e) {
        // ApplyStyles runs after the new list is in place, so an error from it must take the list
        // out again.
        syn_->Styles.reset();
        stylesProblem_ = e.message();
    }
}

void TfmDesigner::RootChange()
{
    if (design_.Updating)
        return;
    // Check boxes and delimiters come through here too; the comparison keeps their changes from
    // reading the file each time.
    if (edStylesFile->text() != readStyles_)
        ReadStylesFile(edStylesFile->text());
    TRootPage p;
    p.CaseSensitive = chCaseRoot->isChecked();
    p.Enabled = chEnabledRoot->isChecked();
    // Never trimmed: white space may be a delimiter.
    p.Delimiters = edDelimitersRoot->text();
    if (design_.RootChange(SelectedNode(), p))
        btApply->setEnabled(true);
}

} // namespace zkl
