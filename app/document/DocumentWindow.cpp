#include "app/document/DocumentWindow.h"
#include "core/DocumentFile.h"
#include "app/document/BracketMatch.h"
#include "highlight/SynUniLexer.h"

#include "core/editor/KeyMap.h"
#include "core/Stores.h"
#include "core/editor/SynEdit.h"
#include "app/document/EditorServices.h"
#include "app/files/PositionHistory.h"
#include "app/install/Install.h"
#include "app/tools/MacroCommands.h"
#include "core/Routines.h"
#include "app/preview/PreviewPage.h"
#include "app/printing/Printing.h"
#include "app/files/Saving.h"
#include "core/editor/TextSnapshot.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerThread.h"
#include "assist/DescriptionPanel.h"
#include "platform/Colors.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tools/LineMarks.h"
#include "tools/NamedColors.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QSet>
#include <QCoreApplication>
#include <QPointer>
#include <QCloseEvent>
#include "platform/OpenAddress.h"
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zkl {
namespace {

// Markers that paint whole lines; the gutter margin does not show them.
constexpr int kIdenticalMarker = 16;
constexpr int kErrorMarker = 17;
constexpr int kErrorTextIndicator = 9;
constexpr int kIdenticalTextIndicator = 10;

QColor FromBgr(unsigned v)
{
    return ColorToQColor(TColor(v & 0xFFFFFFu));
}

const QString kOpenedFilesKey = QStringLiteral("\\Software\\Orlund\\ZKL\\OpenedFiles");

} // namespace

// ------------------------------------------------------------- document keys

QString DocKey(const TfmEditor* w)
{
    if (!w)
        return {};
    return w->FileName.isEmpty() ? w->windowTitle() : w->FileName;
}

bool IsUnnamedDoc(const QString& key)
{
    return !key.contains(u'/') && !key.contains(u'\\');
}

QString DocTabCaption(const QString& key)
{
    if (IsUnnamedDoc(key))
        return key;
    return key.mid(key.lastIndexOf(u'/') + 1);
}

QString DocDisplayName(const TfmEditor* w, int page)
{
    if (!w)
        return {};
    QString result = DocTabCaption(DocKey(w));
    if (page < 0)
        page = w->Page();
    if (page == 1 && w->Preview && !w->Preview->ShownTitle().isEmpty())
        return w->Preview->ShownTitle(); // a page the preview moved to
    if (page == 1) {
        // Searched in the editor's buffer: a page switch copies no text.
        TSynEdit* e = w->seEditor;
        const long a = FindInEditor(e, "<title>");
        const long b = FindInEditor(e, "</title>");
        // 150 characters take at most 600 bytes.
        if (a >= 0 && b >= 0 && a < b && b - (a + 7) <= 600) {
            const QString title = QString::fromUtf8(BytesInEditor(e, a + 7, b));
            if (title.size() >= 1 && title.size() <= 150)
                result = title;
        }
    }
    return result;
}

// ------------------------------------------------------------- links

QString QuotedTextAt(const QString& line, int column, const QString& word)
{
    if (column < 0 || column >= line.size() || (!line.contains(u'"') && !line.contains(u'\'')))
        return word;
    auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    // Leftwards from the character under the mouse up to and including the
    // first quote met; rightwards from the next one likewise.
    QString left;
    int i = column;
    for (; i >= 0; --i) {
        left.prepend(line.at(i));
        if (isQuote(line.at(i)))
            break;
    }
    if (i < 0)
        return word;
    QString right;
    int j = column + 1;
    if (isQuote(line.at(column)) && column != i)
        j = line.size(); // the character under the mouse closed the span
    for (; j < line.size(); ++j) {
        right.append(line.at(j));
        if (isQuote(line.at(j)))
            break;
    }
    const bool leftQuoted = std::any_of(left.begin(), left.end(), isQuote);
    const bool rightQuoted = std::any_of(right.begin(), right.end(), isQuote);
    if (!leftQuoted || !(rightQuoted || isQuote(line.at(column))))
        return word;
    return Unquote(left + right);
}

static bool IsEmailText(const QString& w)
{
    static const QRegularExpression re(
        QStringLiteral("^(mailto:)?[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(w).hasMatch();
}

TLinkKind LinkKindOf(const QString& word, const QString& category, const QString& extra)
{
    const QString lower = word.toLower();
    if (IsHtmlColor(lower))
        return TLinkKind::Color;
    if (IsEmailText(lower))
        return TLinkKind::EMail;
    if (lower.contains(QStringLiteral("www")) || lower.contains(QStringLiteral("http://"))
        || lower.contains(QStringLiteral("https://")))
        return TLinkKind::WebAddress;
    if (category.isEmpty())
        return TLinkKind::None;
    if (category != QStringLiteral("Файлы"))
        return TLinkKind::ExplorerEntry;
    if (!QFileInfo(extra).isFile())
        return TLinkKind::MissingFile;
    const QString ext = QFileInfo(extra).suffix();
    if (IsImageExt(ext) || IsArchiveExt(ext))
        return TLinkKind::ImageOrArchive;
    return TLinkKind::OtherFile;
}

bool OpensFromLink(const QString& path)
{
    const QFileInfo info(path);
    const QString ext = info.suffix();
    if (!IsImageExt(ext) && !IsArchiveExt(ext))
        return false;
    return ext.compare(QStringLiteral("exe"), Qt::CaseInsensitive) != 0 && !info.isExecutable();
}

QString LinkAddress(const QString& word, TLinkKind kind)
{
    QString address = word.trimmed();
    if (kind == TLinkKind::EMail) {
        if (!address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
            address.prepend(QStringLiteral("mailto:"));
    } else if (kind == TLinkKind::WebAddress) {
        static const QRegularExpression scheme(QStringLiteral("(https?|ftp)://"),
                                               QRegularExpression::CaseInsensitiveOption);
        const qsizetype at = address.indexOf(scheme);
        if (at > 0)
            address = address.mid(at); // quoted text around an address
        else if (at < 0 && address.startsWith(QStringLiteral("www"), Qt::CaseInsensitive))
            address.prepend(QStringLiteral("http://"));
        else if (at < 0)
            return {};
    } else {
        return {};
    }
    // Only web and mail addresses go to the system: nothing is run.
    const QUrl url(address, QUrl::StrictMode);
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ftp"), QStringLiteral("mailto")};
    if (!url.isValid() || !allowed.contains(url.scheme().toLower()))
        return {};
    if (url.scheme().toLower() != QStringLiteral("mailto") && url.host().isEmpty())
        return {};
    return address;
}

// ------------------------------------------------------------- window

namespace {
// Bracket pairs are painted with the option on while the active line has no
// colour of its own (none or white).
bool BracketsAllowed(const TAppOptions& o)
{
    return o.HLBrackets && (o.CurRow == clNone || o.CurRow == clWhite);
}
} // namespace

TfmEditor::TfmEditor(TfmZKLMain* main)
    : QMdiSubWindow(nullptr)
    , main_(main)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget(this);
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    Notebook = new QStackedWidget(body);
    EditorPage = new QWidget(Notebook);
    auto* edLay = new QVBoxLayout(EditorPage);
    edLay->setContentsMargins(0, 0, 0, 0);
    seEditor = new TSynEdit(EditorPage);
    edLay->addWidget(seEditor);
    // Link previews beside the mouse while Ctrl is held.
    pnColor = new QFrame(seEditor);
    pnColor->setFrameShape(QFrame::Box);
    pnColor->resize(27, 27);
    shColor = new QFrame(pnColor);
    shColor->setGeometry(1, 1, 25, 25);
    shColor->setAutoFillBackground(true);
    pnColor->hide();
    pnLink = new QFrame(seEditor);
    pnLink->setFrameShape(QFrame::Box);
    pnLink->setAutoFillBackground(true);
    auto* linkLay = new QHBoxLayout(pnLink);
    linkLay->setContentsMargins(3, 1, 3, 1);
    lbLink = new QLabel(pnLink);
    QFont lf = lbLink->font();
    lf.setUnderline(true);
    lbLink->setFont(lf);
    lbLink->setStyleSheet(QStringLiteral("color: blue"));
    linkLay->addWidget(lbLink);
    pnLink->hide();
    PreviewPage = new QWidget(Notebook); // the preview arrives with its own work
    Notebook->addWidget(EditorPage);
    Notebook->addWidget(PreviewPage);
    lay->addWidget(Notebook, 1);

    dxStatusBarBrowser = new QStatusBar(body);
    dxStatusBarBrowser->setSizeGripEnabled(false);
    TabSet = new QTabBar(dxStatusBarBrowser);
    TabSet->setShape(QTabBar::TriangularSouth);
    TabSet->addTab(QStringLiteral("Редактор"));
    TabSet->addTab(QStringLiteral("Просмотр"));
    TabSet->setDrawBase(false);
    // Two page tabs never scroll: in a narrow window the address text gives way.
    TabSet->setUsesScrollButtons(false);
    // Like the document tab strip, never a place for typed keys.
    TabSet->setFocusPolicy(Qt::NoFocus);
    TabSet->setMinimumWidth(TabSet->sizeHint().width());
    dxStatusBarBrowser->addWidget(TabSet);
    lbPageSize = new QLabel(dxStatusBarBrowser);
    lbPageSize->setMinimumWidth(55);
    lbPageSize->setAlignment(Qt::AlignCenter);
    dxStatusBarBrowser->addWidget(lbPageSize);
    lbEncoding = new QLabel(dxStatusBarBrowser);
    lbEncoding->setObjectName(QStringLiteral("lbEncoding"));
    lbEncoding->setAlignment(Qt::AlignCenter);
    lbEncoding->setContentsMargins(6, 0, 6, 0);
    lbLinesCut = new QLabel(dxStatusBarBrowser);
    lbLinesCut->setObjectName(QStringLiteral("lbLinesCut"));
    // Its text names the file that keeps the whole text (SetLinesCut); the
    // read-only state is the main status bar's.
    lbLinesCut->setContentsMargins(6, 0, 6, 0);
    lbLinesCut->hide();
    dxStatusBarBrowser->addPermanentWidget(lbLinesCut);
    dxStatusBarBrowser->addPermanentWidget(lbEncoding);
    lay->addWidget(dxStatusBarBrowser);
    setWidget(body);
    connect(TabSet, &QTabBar::currentChanged, Notebook, &QStackedWidget::setCurrentIndex);
    // Only the page shown sets how small the window may get: tiled windows
    // keep their bottom rows free of one another.
    connect(Notebook, &QStackedWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < Notebook->count(); ++i)
            Notebook->widget(i)->setSizePolicy(i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                               i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        Notebook->updateGeometry();
    });
    Preview = new TPreviewPage(this, main_);
    connect(TabSet, &QTabBar::currentChanged, Preview, &TPreviewPage::TabSetChange);

    SynUniSyn = CreateHighlighter(this);

    // FormCreate.
    SetPage(0);
    PreviewPage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ParamsPanelWidth = 1;
    PageSize = 0;
    ErrorLine = -1;
    DefineLineMarkers(seEditor);
    seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, kIdenticalMarker, QsciScintillaBase::SC_MARK_BACKGROUND);
    // Set directly: QScintilla's own colour setter skips markers it did not allocate.
    seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, kIdenticalMarker, FromBgr(0x00D500));
    seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, kErrorMarker, QsciScintillaBase::SC_MARK_BACKGROUND);
    seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, kErrorMarker, FromBgr(0x000080));
    static const unsigned markBg[] = {0xFFECD9, 0xFEDAEB, 0xB7F4FF, 0xCCFFCC, 0xE4CAFF};
    for (int i = 0; i < 5; ++i) {
        seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, kMarkBackground0 + i, QsciScintillaBase::SC_MARK_BACKGROUND);
        seEditor->SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, kMarkBackground0 + i, FromBgr(markBg[i]));
    }
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kErrorTextIndicator, QsciScintillaBase::INDIC_TEXTFORE);
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kErrorTextIndicator, QColor(Qt::white));
    // Identical lines show their text in the window text colour, whatever the scheme's.
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kIdenticalTextIndicator, QsciScintillaBase::INDIC_TEXTFORE);
    seEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kIdenticalTextIndicator,
                            QApplication::palette().color(QPalette::Text));
    ApplyEditorOptions();
    UpdateSizePanel();
    SetFormat(TTextFormat{});

    seEditor->installEventFilter(this);
    seEditor->viewport()->installEventFilter(this);
    TabSet->installEventFilter(this);
    connect(seEditor, &TSynEdit::statusChanged, this, &TfmEditor::seEditorStatusChange);
    // Told after the refused edit has unwound, never inside the editor's
    // own notification; refusals that come while one is being told (a run
    // of edits) make no further box.
    auto refusalTold = std::make_shared<bool>(false);
    connect(seEditor, &TSynEdit::charRefused, this, [this, refusalTold](const QString& ch) {
        if (*refusalTold)
            return;
        *refusalTold = true;
        QMetaObject::invokeMethod(this, [this, refusalTold, ch] {
            // Shown while the user types: it waits beside the document and
            // the keys after the refused one (a Ctrl+S among them) go on
            // to the document.
            ShowUnaskedMessage(MsgKind::Warning, UnholdableCharText(ch), MsgButtons::Ok, MsgAnswer::Ok, this);
            *refusalTold = false;
        }, Qt::QueuedConnection);
    });
    // Told on the status line: the user may be typing on.
    connect(seEditor, &TSynEdit::linesBroken, this, [this](qsizetype breaks, qsizetype limit) {
        if (main_)
            main_->statusBar()->showMessage(
                FormatText(breaks > 0 ? QStringLiteral("Вставленный текст разбит на строки не длиннее %s: строка "
                                                       "длиннее замедлила бы каждую клавишу в редакторе.")
                                      : QStringLiteral("Столбец вставлен отдельными строками не длиннее %s: рядом с "
                                                       "текстом строк он дал бы строку длиннее, а она замедлила бы "
                                                       "каждую клавишу в редакторе."),
                           {SizeText(limit)}),
                15000);
    });
    connect(seEditor, &TSynEdit::replacedLinesBroken, this, [this] {
        if (main_)
            main_->statusBar()->showMessage(
                FormatText(QStringLiteral("Строки, ставшие после замены длиннее %s, разбиты: строка длиннее "
                                          "надолго задержала бы каждую клавишу в редакторе."),
                           {SizeText(kMaxShownLine)}),
                15000);
    });
    connect(seEditor, &TSynEdit::readOnlyRefused, this,
            [this] { SayReadOnly(QStringLiteral("Вставка не выполнена")); });
    // A recode of the whole document (and its undo) changes how it is saved.
    connect(seEditor, &TSynEdit::encodingChanged, this, [this] {
        Format.Encoding = seEditor->Encoding();
        lbEncoding->setText(EncodingName(Format));
    });
    connect(seEditor, &TSynEdit::commandProcessed, this, [this](int cmd) { AfterEditorCommand(seEditor, cmd); });
    connect(seEditor, &QsciScintilla::textChanged, this, &TfmEditor::seEditorChange);
    connect(seEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        PaintBracketPair(seEditor, BracketsAllowed(main_ ? main_->AppOptions : TAppOptions{}));
    });
    connect(seEditor, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) { seEditorGutterClick(line + 1, margin); });
    connect(seEditor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        // Ctrl held while scrolling: every other document follows. Asked of
        // the display server (the bar's own repeat brings no input event that
        // would tell Ctrl's state), and only with another document open.
        if (!main_)
            return;
        const auto docs = main_->DocWindows();
        if (docs.size() < 2 || !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            return;
        const int top = seEditor->firstVisibleLine();
        for (TfmEditor* w : docs)
            if (w != this)
                w->seEditor->setFirstVisibleLine(top);
    });
}

TfmEditor::~TfmEditor()
{
    // FormDestroy.
    if (main_ && main_->CodeExplorerThread)
        main_->CodeExplorerThread->RequestRefresh();
}

int TfmEditor::Page() const
{
    return TabSet->currentIndex();
}

void TfmEditor::SetPage(int page)
{
    TabSet->setCurrentIndex(page);
    Notebook->setCurrentIndex(page);
}

// ------------------------------------------------------------- language

// ------------------------------------------------------------- options

void TfmEditor::ApplyEditorOptions()
{
    TSynEdit* e = seEditor;
    const TAppOptions o = main_ ? main_->AppOptions : TAppOptions{};
    QFont font(o.FontName, o.FontSize > 0 ? o.FontSize : 10);
    font.setStyleHint(QFont::TypeWriter);
    e->setFont(font);
    e->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT, font.family().toUtf8().constData());
    e->SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, QsciScintillaBase::STYLE_DEFAULT, font.pointSize());
    e->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    // Two lines and the scroll bar at least, so that many windows tile.
    e->setMinimumHeight(2 * QFontMetrics(font).lineSpacing() + e->horizontalScrollBar()->sizeHint().height()
                        + 2 * e->frameWidth());
    // Active line.
    e->setCaretLineVisible(o.CurRow != clNone && o.CurRow != clDefault);
    if (o.CurRow != clNone && o.CurRow != clDefault)
        e->setCaretLineBackgroundColor(ColorToQColor(o.CurRow));
    // Tabs and indents.
    const int indent = o.Indent > 0 ? o.Indent : 2;
    e->setTabWidth(indent);
    e->setIndentationWidth(indent);
    e->SetBlockIndent(indent);
    e->setIndentationsUseTabs(!o.Tabs2Spaces);
    e->setAutoIndent(true);
    e->setTabIndents(true);
    e->setBackspaceUnindents(true);
    e->SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT, qMax(0, o.ExtraLines));
    // Smart Home goes to the first non-blank character first.
    e->SendScintilla(QsciScintillaBase::SCI_ASSIGNCMDKEY, QsciScintillaBase::SCK_HOME,
                     o.SmartHome ? QsciScintillaBase::SCI_VCHOME : QsciScintillaBase::SCI_HOME);
    e->SetCaretPastEol(o.AfterEOL);
    e->SetSmartTabs(o.SmartTabActive);
    // Folding and guides.
    e->setFolding(o.FoldEnabled ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, kFoldMargin);
    if (o.FoldBarColor != clDefault && o.FoldBarLines != clDefault)
        e->setFoldMarginColors(ColorToQColor(o.FoldBarColor), ColorToQColor(o.FoldBarLines));
    e->setIndentationGuides(o.IndentLines);
    // Selection.
    e->setSelectionBackgroundColor(ColorToQColor(o.SelBG));
    e->setSelectionForegroundColor(ColorToQColor(o.SelFG));
    // Gutter: line numbers in "Terminal" 8 pt, then bookmarks and line marks.
    e->setMarginType(0, QsciScintilla::NumberMargin);
    e->setMarginLineNumbers(0, o.GutterNumbers);
    QFont gutterFont(QStringLiteral("Terminal"), 8);
    gutterFont.setStyleHint(QFont::Monospace);
    e->setMarginsFont(gutterFont);
    e->setMarginsForegroundColor(QColor(0x80, 0x80, 0x80)); // clAppWorkSpace
    e->setMarginsBackgroundColor(ColorToQColor(o.GutterGradStart));
    const bool numbers = o.GutterShow && o.GutterNumbers;
    auto fitNumbers = [e, numbers] {
        e->setMarginWidth(0, numbers ? QString(qMax(2, int(QString::number(e->lines()).size())) + 1, u'0') : QString());
    };
    fitNumbers();
    disconnect(e, &QsciScintilla::linesChanged, nullptr, nullptr);
    connect(e, &QsciScintilla::linesChanged, e, fitNumbers);
    // The marks beside the text sit on the gutter's end colour (the line
    // numbers keep its start colour).
    for (const int margin : {kBookmarkMargin, kLineMarkMargin}) {
        e->setMarginType(margin, QsciScintilla::SymbolMarginColor);
        e->setMarginBackgroundColor(margin, ColorToQColor(o.GutterGradEnd));
        e->setMarginWidth(margin, o.GutterShow ? 16 : 0);
        e->setMarginSensitivity(margin, true);
    }
    e->setMarginMarkerMask(kBookmarkMargin, int(kBookmarkMask));
    e->setMarginMarkerMask(kLineMarkMargin, int(kLineMarkMask));
    e->setMarginMarkerMask(kNumberMargin, 0);
    e->setMarginSensitivity(kNumberMargin, true);
    // Bracket pairs are ours (BracketMatch): only the highlighter's bracket tokens pair.
    e->setMatchedBraceForegroundColor(Qt::red);
    e->setMatchedBraceBackgroundColor(Qt::yellow);
    e->setBraceMatching(QsciScintilla::NoBraceMatch);
    // STYLECLEARALL above reset the scheme's styles: build them again on the font.
    ReapplyHighlighter();
    PaintBracketPair(e, BracketsAllowed(o));
}

// ------------------------------------------------------------- caret memory

void TfmEditor::SaveCaretPos()
{
    if (FileName.isEmpty())
        return;
    TRegistry reg;
    if (!reg.OpenKey(kOpenedFilesKey, true))
        return;
    if (reg.GetValueNames().size() > 2000)
        for (const QString& name : reg.GetValueNames())
            reg.DeleteValue(name);
    reg.WriteInteger(FileName, seEditor->SelStart());
}

void TfmEditor::RestoreCaretPos()
{
    if (FileName.isEmpty())
        return;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kOpenedFilesKey))
        return;
    const std::optional<qint32> pos = reg.ReadInteger(FileName);
    if (!pos)
        return;
    // The file may have shrunk since.
    seEditor->SetSelStart(qBound(0, int(*pos), seEditor->TextLength()));
}

void TfmEditor::LoadBytes(const QByteArray& bytes, const QString& source)
{
    const bool cut = LongestLine(bytes) > kMaxShownLine;
    if (!cut) {
        SetFormat(seEditor->LoadFromBytes(bytes));
    } else {
        // The format is the whole file's; only what is shown is cut.
        const TTextFormat format = DetectTextFormat(bytes);
        const bool utf8 = format.Encoding == TTextEncoding::Utf8;
        const QByteArray shown = CutLongLines(utf8 && format.Bom ? bytes.mid(3) : bytes, kMaxShownLine, utf8);
        seEditor->LoadUtf8(utf8 ? shown : DecodeCp1251(shown).toUtf8(), format);
        SetFormat(format);
    }
    SetLinesCut(cut, source);
}

void TfmEditor::SetLinesCut(bool cut, const QString& source)
{
    if (cut != linesCut_) {
        if (cut)
            readOnlyBeforeCut_ = seEditor->ReadOnly();
        linesCut_ = cut;
        seEditor->LockReadOnly(cut);
        if (!cut)
            seEditor->SetReadOnly(readOnlyBeforeCut_);
        lbLinesCut->setVisible(cut);
    }
    linesCutSource_ = cut ? source : QString();
    if (!cut)
        return;
    lbLinesCut->setText(FormatText(QStringLiteral("Строки длиннее %s показаны не целиком; весь текст — в %s"),
                                   {SizeText(kMaxShownLine), QDir::toNativeSeparators(source)}));
    lbLinesCut->setToolTip(FormatText(QStringLiteral("Документ показан не целиком, открыт только для чтения и не "
                                                     "сохраняется. Весь текст остается в файле:\n%s"),
                                      {QDir::toNativeSeparators(source)}));
}

void TfmEditor::SayReadOnly(const QString& what)
{
    if (!main_)
        return;
    const QString why = linesCut_ ? FormatText(QStringLiteral("%s: документ только для чтения — строки длиннее %s "
                                                              "показаны не целиком, весь текст — в %s."),
                                               {what, SizeText(kMaxShownLine),
                                                QDir::toNativeSeparators(linesCutSource_)})
                                  : FormatText(QStringLiteral("%s: документ только для чтения."), {what});
    main_->statusBar()->showMessage(why, 15000);
}

bool TfmEditor::ReplaceWithBytes(const QByteArray& bytes)
{
    if (linesCut_ || LongestLine(bytes) > kMaxShownLine)
        return false;
    SetFormat(seEditor->ReplaceFromBytes(bytes));
    return true;
}

bool TfmEditor::RefuseSave()
{
    if (!linesCut_)
        return false;
    // A save's own refusal, like its errors, takes no key typed after Ctrl+S.
    ShowGuardedMessage(MsgKind::Information,
                       FormatText(QStringLiteral("Документ \"%s\" показан не целиком: строки длиннее %s обрезаны.\n\r"
                                                 "Он открыт только для чтения и не сохраняется. Весь текст остается в "
                                                 "файле:\n\r%s"),
                                  {windowTitle(), SizeText(kMaxShownLine), QDir::toNativeSeparators(linesCutSource_)}),
                       MsgButtons::Ok, MsgAnswer::Ok, this);
    return true;
}

void TfmEditor::SetFormat(const TTextFormat& format)
{
    Format = format;
    seEditor->SetEncoding(format.Encoding);
    seEditor->SetLineBreak(format.LineBreak);
    lbEncoding->setText(EncodingName(format));
}

void TfmEditor::UpdateSizePanel()
{
    if (Preview) {
        Preview->UpdateSizePanel(-1);
        if (Page() == 0)
            Preview->SetSizeStale(!seEditor->Modified());
        return;
    }
    const qint64 size = FileName.isEmpty() ? 0 : FileSizeOf(FileName);
    lbPageSize->setText(FileName.isEmpty() ? QString() : FormatFileSize(size));
    lbPageSize->setEnabled(!seEditor->Modified());
}

// ------------------------------------------------------------- painting

void TfmEditor::RefreshSpecialLines()
{
    TSynEdit* e = seEditor;
    e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, kIdenticalMarker);
    e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, kErrorMarker);
    for (int i = 0; i < 5; ++i)
        e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, kMarkBackground0 + i);
    e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorTextIndicator);
    e->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIdenticalTextIndicator);
    e->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Only the lines that carry something are visited: the identical lines
    // of a comparison, the error line, and the line marks that the
    // component's marker search finds.
    const QSet<int> identical(IdenticalLines.cbegin(), IdenticalLines.cend());
    const int lines = e->lines();
    auto fillLine = [e](int line) {
        const long a = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
        const long b = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line - 1);
        e->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, a, b - a);
    };
    // Each mark its own text colour: the error line sets another indicator.
    e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIdenticalTextIndicator);
    for (int line : identical) {
        if (line < 1 || line > lines)
            continue;
        e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line - 1, kIdenticalMarker);
        fillLine(line);
    }
    if (ErrorLine >= 1 && ErrorLine <= lines && !identical.contains(ErrorLine)) {
        e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, ErrorLine - 1, kErrorMarker);
        e->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorTextIndicator);
        fillLine(ErrorLine);
    }
    if (main_ && !main_->AppOptions.HLMarks)
        return;
    for (int l = NextMarkedLine(e, 0, kLineMarkMask); l >= 0; l = NextMarkedLine(e, l + 1, kLineMarkMask)) {
        const int line = l + 1;
        if (identical.contains(line) || line == ErrorLine)
            continue;
        const int kind = LineMarkKindAt(e, l);
        if (kind)
            e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, l, kMarkBackground0 + kind - mkPointer);
    }
}

void TfmEditor::SelectColorCode()
{
    const QString line = seEditor->LineText(seEditor->CaretY());
    const int lineStart = seEditor->IndexOfLineStart(seEditor->CaretY());
    auto inSet = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'#';
    };
    int col = qMin(seEditor->CaretIndex() - lineStart, int(line.size()));
    while (col > 0 && inSet(line.at(col - 1)))
        --col;
    int end = col;
    while (end < line.size() && inSet(line.at(end)))
        ++end;
    seEditor->Select(lineStart + col, end - col);
}

// ------------------------------------------------------------- lifecycle

void TfmEditor::FormActivate()
{
    if (!main_)
        return;
    main_->ActivateDoc(DocKey(this));
    seEditorStatusChange(scAll);
}

bool TfmEditor::FormCloseQuery()
{
    if (!seEditor->Modified())
        return true;
    if (main_)
        main_->ActivateDoc(DocKey(this));
    // Ctrl+F4 or a close comes amid typing: a key typed on answers
    // nothing, and the default neither writes the file nor drops the text.
    const MsgAnswer a = ShowGuardedMessage(
        MsgKind::Confirmation,
        FormatText(QStringLiteral("Текст в файле \"%s\" был изменен!\n\rСохранить изменения?"), {windowTitle()}),
        MsgButtons::YesNoCancel, MsgAnswer::Cancel, this);
    if (a == MsgAnswer::Cancel)
        return false;
    if (a == MsgAnswer::No)
        return true;
    // Yes saves this document, whichever window is in front.
    SaveDoc(this);
    return SaveSucceeded;
}

void TfmEditor::FormClose()
{
    SaveCaretPos();
    if (main_) {
        // Only the document in front names the title; a blank that gives
        // way to a file opened over it leaves that file's title.
        if (TfmEditor* front = main_->ActiveDocWindow(); !front || front == this)
            main_->SetAppTitle(QString());
        main_->RemoveDocFromList(DocKey(this));
    }
    ClearDescription();
}

void TfmEditor::closeEvent(QCloseEvent* event)
{
    if (property("zklClosed").toBool()) {
        event->accept();
        return;
    }
    // A print of this window is running (the browser prints asynchronously).
    if (PrintBusy(this)) {
        event->ignore();
        return;
    }
    // A save is writing: the window closes once it is done.
    if (SaveInProgress()) {
        CloseWhenSaved(this);
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    setProperty("zklClosed", true);
    FormClose();
    event->accept();
    // The last document closed: its caret, mode and marks are gone.
    if (main_ && main_->DocWindows().isEmpty())
        for (int i = 3; i < int(main_->StatusPanels.size()); ++i)
            main_->SetStatusPanel(i, QString());
}

// ------------------------------------------------------------- status

QString TfmEditor::CaretText() const
{
    return QStringLiteral("X=%1; Y=%2; Abs=%3; Sel=%4")
        .arg(seEditor->CaretX())
        .arg(seEditor->CaretY())
        .arg(seEditor->SelStart())
        .arg(seEditor->SelLength());
}

void TfmEditor::seEditorStatusChange(unsigned changes)
{
    if (!main_)
        return;
    if (changes & scModified) {
        main_->SetDocModifiedMark(DocKey(this), seEditor->Modified());
        UpdateSizePanel();
    }
    // The main status bar shows the document in front.
    if (main_->ActiveDocWindow() != this)
        return;
    if (changes & (scCaretX | scCaretY | scSelection))
        main_->SetStatusPanel(3, CaretText());
    if (changes & scInsertMode)
        main_->SetStatusPanel(4, seEditor->InsertMode() ? QStringLiteral("Вставка") : QStringLiteral("Замена"));
    if (changes & scModified)
        main_->SetStatusPanel(5, seEditor->Modified() ? QStringLiteral("Изменен") : QString());
    if (changes & scSelection)
        main_->SetStatusPanel(6, SelectionModeName(int(seEditor->SelectionMode())));
    if (changes & scReadOnly) {
        main_->dxReadOnly->setChecked(seEditor->ReadOnly());
        main_->SetStatusPanel(7, seEditor->ReadOnly() ? QStringLiteral("Только чтение") : QString());
    }
    main_->dxOverride->setChecked(!seEditor->InsertMode());
    main_->dxSpecSymbols->setChecked(seEditor->SpecialChars());
    main_->dxWordWrap->setChecked(seEditor->WordWrap());
}

void TfmEditor::seEditorChange()
{
    if (ErrorLine != -1) {
        ErrorLine = -1;
        RefreshSpecialLines();
    }
}

// ------------------------------------------------------------- typing aids

bool TfmEditor::AutoCloseBlock()
{
    if (!main_ || !main_->AppOptions.FigureIndent || seEditor->ReadOnly())
        return false;
    TSynEdit* e = seEditor;
    // Enter over a selection (or at the carets of a column) replaces it, as
    // the key does anywhere: no block is made at one caret over the rest.
    if (e->ColumnSelection() || !e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY))
        return false;
    const int lineNo = e->CaretY();
    const QString line = e->LineText(lineNo);
    const int col = e->CaretX(); // 1-based, virtual space included
    if (line.size() >= col)
        return false; // something follows the caret
    const QString before = TrimRightText(line.left(col - 1));
    if (TrimText(before).isEmpty() || !before.endsWith(u'{'))
        return false;
    // A "{" that already has its "}" (a function with its body) only gets
    // its line opened; where that cannot be told within the bounded look,
    // the first text below the line decides, read a line at a time.
    const long brace = long(e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineNo - 1)))
                       + long(before.left(before.size() - 1).toUtf8().size());
    const TBraceBlock block = BraceBlockAt(e, brace);
    if (block == TBraceBlock::Closed)
        return false;
    auto indentOf = [](const QString& text) {
        qsizetype n = 0;
        while (n < text.size() && (text.at(n) == u' ' || text.at(n) == u'\t'))
            ++n;
        return text.left(n);
    };
    const QString indent = indentOf(line);
    if (block == TBraceBlock::Unknown) {
        // A first line below that stands deeper than the "{" line is the
        // block's body already (the opening line of a script wrapped whole
        // in a function longer than the look).
        QString rest, below;
        for (int l = lineNo + 1, n = e->LineCount(); l <= n && rest.isEmpty(); ++l) {
            below = e->LineText(l);
            rest = TrimText(below);
        }
        if (!rest.isEmpty() && rest.startsWith(u'}'))
            return false;
        const QString deeper = indentOf(below);
        if (!rest.isEmpty() && deeper.size() > indent.size() && deeper.startsWith(indent))
            return false;
    }
    // One edit, one undo step: the inner line with real blanks and the
    // closing brace below it; the caret ends on the inner line.
    const QString inner = indent + QString(main_->AppOptions.Indent, u' ');
    const int lineEnd = e->IndexOfLineStart(lineNo) + int(line.size());
    e->SetSelStart(lineEnd);
    const QString br = e->LineBreak();
    e->SetSelText(br + inner + br + indent + u'}');
    e->SetSelStart(lineEnd + int(br.size() + inner.size()));
    return true;
}

bool TfmEditor::InsertTagBrackets(bool closing)
{
    if (seEditor->ReadOnly())
        return false;
    InsertAtCaret(this, closing ? QStringLiteral("</>") : QStringLiteral("<>"), false);
    seEditor->SetSelStart(seEditor->SelStart() - 1);
    return true;
}

bool TfmEditor::CloseLastTag()
{
    if (seEditor->ReadOnly())
        return false;
    // Searched back from the caret in the editor's buffer, no copy of the
    // text: a key's work does not grow with the document.
    const long caret = long(seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const long lt = LastByteInEditor(seEditor, '<', caret);
    const long gt = LastByteInEditor(seEditor, '>', caret);
    if (lt < 0 || gt < 0 || gt < lt)
        return false;
    // The tag's name is at the start of what follows "<".
    constexpr long kNameRoom = 4096;
    const QString after = QString::fromUtf8(BytesInEditor(seEditor, lt + 1, qMin(caret, lt + 1 + kNameRoom)));
    if (after.startsWith(u'/'))
        return false;
    const QString name = TagNameAtStart(after);
    if (name.isEmpty())
        return false;
    const QString tag = QStringLiteral("</") + name + u'>';
    InsertAtCaret(this, tag, false);
    seEditor->SetSelStart(seEditor->SelStart() - int(tag.size()));
    return true;
}

bool TfmEditor::HtmlHotKeys(int latinKey)
{
    if (!main_ || !main_->AppOptions.HTMLKeys || seEditor->ReadOnly())
        return false;
    if (latinKey == Qt::Key_Return || latinKey == Qt::Key_Enter) {
        static const QStringList xmlExts = {QStringLiteral("xml"), QStringLiteral("xsd"), QStringLiteral("xsl"),
                                            QStringLiteral("xslt"), QStringLiteral("dtd"), QStringLiteral("wml")};
        const bool xml = !FileName.isEmpty() && xmlExts.contains(QFileInfo(FileName).suffix().toLower());
        InsertAtCaret(this, xml ? QStringLiteral("<br/>") : QStringLiteral("<br>"), false);
        return true;
    }
    QString tag;
    if (latinKey == Qt::Key_B)
        tag = QStringLiteral("b");
    else if (latinKey == Qt::Key_I)
        tag = QStringLiteral("i");
    else if (latinKey == Qt::Key_U)
        tag = QStringLiteral("u");
    else
        return false;
    const QString sel = seEditor->SelText();
    InsertAtCaret(this, u'<' + tag + u'>' + sel + QStringLiteral("</") + tag + u'>', false);
    if (sel.isEmpty())
        seEditor->SetSelStart(seEditor->SelStart() - 4);
    return true;
}

bool TfmEditor::UserBufferKey(int digit, bool store)
{
    const QString key = QStringLiteral("\\Software\\Orlund\\ZKL\\UserBuffer");
    const QString name = QString::number(digit);
    if (store) {
        TRegistry reg;
        if (reg.OpenKey(key, true))
            reg.WriteString(name, seEditor->SelText());
        return true;
    }
    TRegistry reg;
    QString text;
    if (reg.OpenKeyReadOnly(key))
        text = reg.ReadString(name).value_or(QString());
    if (!seEditor->ReadOnly())
        InsertAtCaret(this, text, false);
    return true;
}

bool TfmEditor::seEditorKeyDown(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier, shift = m & Qt::ShiftModifier;
    const int key = LatinKeyOf(e);
    bool consumed = false;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl && !alt)
        consumed = AutoCloseBlock();
    if (!consumed && alt && !ctrl) {
        if (key == Qt::Key_Comma)
            consumed = InsertTagBrackets(false) || true;
        else if (key == Qt::Key_Period)
            consumed = InsertTagBrackets(true) || true;
        else if (key == Qt::Key_D)
            consumed = CloseLastTag() || true;
    }
    if (!consumed && ctrl && !alt && !shift)
        consumed = HtmlHotKeys(key);
    // The digits of the main keyboard only, not the keypad's.
    if (!consumed && ctrl && alt && IsUserBufferKey(key, m))
        consumed = UserBufferKey(key - Qt::Key_0, shift);
    if (main_) {
        main_->LastEditorKey.Key = key;
        main_->LastEditorKey.Shift = m;
    }
    return consumed;
}

bool TfmEditor::OwnKeyCommand(QKeyEvent* ke)
{
    if (seEditorKeyDown(ke))
        return true;
    const Qt::KeyboardModifiers m = ke->modifiers();
    return !ke->text().isEmpty() && !(m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
           && ke->text().at(0).isPrint() && seEditorKeyPress(ke->text().at(0));
}

bool TfmEditor::seEditorKeyPress(QChar typed)
{
    if (!main_ || !main_->AppOptions.Duplicate || seEditor->ReadOnly())
        return false;
    // In overwrite mode the typed character would replace its own partner.
    if (!seEditor->InsertMode() || seEditor->SelLength() != 0)
        return false;
    static const QString openers = QStringLiteral("'\"(<[{");
    if (!openers.contains(typed))
        return false;
    const QString partner = ClosingPairOf(typed, main_->BracketPairs);
    if (partner.isEmpty())
        return false;
    const QString line = seEditor->LineText(seEditor->CaretY());
    const int col = seEditor->CaretX();
    if (col > line.size() + 1)
        return false;
    if (col <= line.size() && line.at(col - 1) == partner.at(0))
        return false;
    // Both characters as one undo step, the caret between them.
    seEditor->SetSelText(QString(typed) + partner);
    seEditor->SetSelStart(seEditor->SelStart() - 1);
    return true;
}

void TfmEditor::SearchWordAtCaret(bool forward)
{
    TSynEdit* e = seEditor;
    const QString word = e->WordAtCaret();
    if (word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    const long caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long len = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Start one character away from the caret so the word at the caret is
    // not found again.
    const long from = forward ? qMin(len, caret + 1) : qMax(0L, caret - 1);
    e->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, QsciScintillaBase::SCFIND_WHOLEWORD);
    e->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, forward ? from : e->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, true));
    e->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, forward ? len : 0);
    if (!forward) {
        // Backwards: search from before the word at the caret.
        const long start = e->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, true);
        e->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, qMax(0L, start - 1 >= 0 ? start : 0));
    }
    const long found = e->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, (unsigned long)utf8.size(), utf8.constData());
    if (found >= 0)
        e->SendScintilla(QsciScintillaBase::SCI_SETSEL, found, found + utf8.size());
}

void TfmEditor::seEditorKeyUp(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    if ((m & Qt::ControlModifier) && (m & Qt::ShiftModifier)
        && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up))
        SearchWordAtCaret(e->key() == Qt::Key_Down);
    if ((m & Qt::ControlModifier) && e->key() == Qt::Key_J) {
        // After a code snippet: its fold regions, and the repaint.
        QPointer<TfmEditor> self(this);
        QCoreApplication::processEvents();
        if (!self)
            return;
        if (auto* lexer = qobject_cast<TSynUniLexer*>(seEditor->lexer()))
            lexer->StyleToScreenEnd();
        seEditor->viewport()->update();
    }
    if (!main_)
        return;
    if (main_->ActiveDocWindow() == this)
        main_->SetStatusPanel(3, CaretText());
    // The flag skips the one key release that follows the program's own
    // move into the editor; lowered here, it can never stop typing from
    // refreshing the explorer.
    if (main_->SkipExplorerRefresh)
        main_->SkipExplorerRefresh = false;
    else
        RefreshExplorerAfterKeys();
}

void TfmEditor::RefreshExplorerAfterKeys()
{
    TCodeExplorerThread* thread = main_ ? main_->CodeExplorerThread : nullptr;
    if (!thread)
        return;
    // A pass under way reads an old text: dropped at once. The new one
    // waits for a pause in typing, longer for a bigger text (about 0.3 s,
    // 1.1 s at 50 MB), so a run of keys costs one copy, not one a key.
    thread->MarkStale();
    if (!explorerDelay_) {
        explorerDelay_ = new QTimer(this);
        explorerDelay_->setSingleShot(true);
        connect(explorerDelay_, &QTimer::timeout, this, [this] {
            if (main_ && main_->CodeExplorerThread)
                main_->CodeExplorerThread->RequestRefresh();
        });
    }
    const long bytes = seEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    explorerDelay_->start(qBound(300, 300 + int(bytes >> 16), 2000));
}

void TfmEditor::seEditorGutterClick(int line, int margin)
{
    if (seEditor->WordWrap())
        return;
    seEditor->SetCaretXY(1, line);
    const int bookmark = seEditor->BookmarkOnLine(line);
    const int kind = LineMarkKindAt(seEditor, line - 1);
    if (margin == kBookmarkMargin && bookmark >= 0) {
        ExecEditorCommand(ecSetMarker0 + bookmark);
    } else if (margin == kLineMarkMargin && kind != 0) {
        // The marks menu acts on the caret line, which is now this one.
        if (QMenu* menu = main_ ? main_->findChild<QMenu*>(QStringLiteral("pmMarks")) : nullptr)
            menu->popup(QCursor::pos());
    } else if (QAction* setMark = main_ ? main_->FindCommand(QStringLiteral("dxSetMark")) : nullptr) {
        // "&Метки" on the caret line: a new mark, or the next kind with its button.
        setMark->trigger();
    } else {
        ToggleLineMark(seEditor, line - 1, -1, [](int cmd) { ExecEditorCommand(cmd); });
    }
    RefreshSpecialLines();
}

// ------------------------------------------------------------- links

bool TfmEditor::WordUnderMouse(const QPoint& p)
{
    if (!seEditor->viewport()->rect().contains(p))
        return false;
    const int index = seEditor->IndexAtPoint(p);
    if (index < 0)
        return false;
    TElemSubMouse& m = ElemSubMouse;
    m = TElemSubMouse();
    m.Word = seEditor->WordAtIndex(index);
    if (IsHtmlColor(m.Word))
        return true;
    if (FindCodeExplorerSymbol(m.Word, m.Category, m.FileName, m.Extra, m.Line, m.Column))
        return true;
    const int line = seEditor->LineOfIndex(index);
    m.Word = QuotedTextAt(seEditor->LineText(line), index - seEditor->IndexOfLineStart(line), m.Word);
    if (FindCodeExplorerSymbol(m.Word, m.Category, m.FileName, m.Extra, m.Line, m.Column))
        return true;
    // Web and mail addresses are links of their own.
    const TLinkKind k = LinkKindOf(m.Word, m.Category, m.Extra);
    return k == TLinkKind::EMail || k == TLinkKind::WebAddress;
}

TLinkKind TfmEditor::LinkKind()
{
    return LinkKindOf(ElemSubMouse.Word, ElemSubMouse.Category, ElemSubMouse.Extra);
}

void TfmEditor::ShowLinkPreview(const QPoint& p, bool ctrl)
{
    pnColor->hide();
    pnLink->hide();
    if (!ctrl || EditorCursor != Qt::PointingHandCursor)
        return;
    const TLinkKind k = LinkKind();
    const QPoint at = seEditor->viewport()->mapTo(seEditor, p) + QPoint(20, 0);
    if (k == TLinkKind::Color) {
        QPalette pal = shColor->palette();
        pal.setColor(QPalette::Window, ColorToQColor(HtmlColorToColor(ElemSubMouse.Word)));
        shColor->setPalette(pal);
        pnColor->move(at);
        pnColor->show();
        pnColor->raise();
    } else if (k == TLinkKind::EMail || k == TLinkKind::WebAddress) {
        lbLink->setText(ElemSubMouse.Word.toLower()); // shown in lower case, opened as written
        pnLink->adjustSize();
        pnLink->move(at);
        pnLink->show();
        pnLink->raise();
    }
}

void TfmEditor::FollowLink()
{
    EditorCursor = Qt::IBeamCursor;
    seEditor->viewport()->setCursor(Qt::IBeamCursor);
    const TLinkKind k = LinkKind();
    switch (k) {
    case TLinkKind::Color:
        pnColor->hide();
        // The chooser takes the word at the caret, which the click put there.
        if (main_)
            if (QAction* colors = main_->FindCommand(QStringLiteral("dxColorsCodes")))
                colors->trigger();
        break;
    case TLinkKind::EMail:
    case TLinkKind::WebAddress: {
        pnLink->hide();
        const QString address = LinkAddress(ElemSubMouse.Word, k);
        if (!address.isEmpty())
            OpenAddress(QUrl(address), this);
        break;
    }
    case TLinkKind::ExplorerEntry:
        PushPositionHistory(ElemSubMouse.FileName, ElemSubMouse.Line, ElemSubMouse.Column);
        JumpToPosition(ElemSubMouse.Line, ElemSubMouse.FileName, ElemSubMouse.Column, 0,
                       ElemSubMouse.FileName != DocKey(this));
        break;
    case TLinkKind::MissingFile:
        ShowMessage(MsgKind::Warning, QStringLiteral("Файл не найден!"), MsgButtons::Ok, this);
        break;
    case TLinkKind::ImageOrArchive:
        // Pictures and archives open in the system's own program for them;
        // a program (".exe", or a file marked executable) is never started
        // from a link.
        if (OpensFromLink(ElemSubMouse.Extra))
            install::OpenExternalAddress(QUrl::fromLocalFile(ElemSubMouse.Extra), this);
        break;
    case TLinkKind::OtherFile:
        PushPositionHistory(ElemSubMouse.Extra, 1, 1);
        if (main_)
            main_->CreateDocWindow(false, ElemSubMouse.Extra);
        break;
    case TLinkKind::None:
        break;
    }
}

// ------------------------------------------------------------- events

bool TfmEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TabSet) {
        // TabSetMouseUp: the right button opens the editor's menu.
        if (event->type() == QEvent::MouseButtonRelease && main_ && main_->Menus.pmEditor) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                main_->Menus.pmEditor->popup(me->globalPosition().toPoint());
                return true;
            }
        }
        return QMdiSubWindow::eventFilter(watched, event);
    }
    if (watched == seEditor) {
        if (event->type() == QEvent::KeyPress) {
            // A recording macro keeps these keys as commands of their own.
            if (RunDocumentKey(this, static_cast<QKeyEvent*>(event)))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (!ke->isAutoRepeat())
                seEditorKeyUp(ke);
        }
        return QMdiSubWindow::eventFilter(watched, event);
    }
    if (watched == seEditor->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            const bool ctrl = me->modifiers() & Qt::ControlModifier;
            const Qt::CursorShape before = EditorCursor;
            EditorCursor = Qt::IBeamCursor;
            if (ctrl && WordUnderMouse(me->position().toPoint()))
                EditorCursor = Qt::PointingHandCursor;
            ShowLinkPreview(me->position().toPoint(), ctrl);
            if (EditorCursor == Qt::PointingHandCursor || before != EditorCursor) {
                // After the editor has set its own cursor for this move.
                QTimer::singleShot(0, this, [this] { seEditor->viewport()->setCursor(EditorCursor); });
            }
            if (MouseButtonDown && main_ && main_->ActiveDocWindow() == this)
                main_->SetStatusPanel(3, CaretText());
            break;
        }
        case QEvent::MouseButtonPress:
            MouseButtonDown = true;
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            MouseButtonDown = false;
            if (me->button() != Qt::RightButton) {
                if (main_ && main_->ActiveDocWindow() == this)
                    main_->SetStatusPanel(3, CaretText());
                if (EditorCursor == Qt::PointingHandCursor)
                    QTimer::singleShot(0, this, [this] { FollowLink(); });
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->modifiers() & Qt::ControlModifier) {
                QTimer::singleShot(0, this, [this] {
                    const int line = seEditor->CaretY();
                    const QString text = seEditor->LineText(line);
                    const int first = FirstNonBlankCol(text); // 1-based
                    const int start = seEditor->IndexOfLineStart(line) + qMax(0, first - 1);
                    seEditor->Select(start, seEditor->IndexOfLineStart(line) + int(text.size()) - start);
                });
            }
            break;
        }
        default:
            break;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace zkl
