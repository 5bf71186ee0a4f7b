/*
 * Holds the reference tables and the shared value lists as process-wide data and drives their
 * build and release. LoadReferenceTables runs the builders in a fixed order, value lists first,
 * and takes the state from Empty through Building to Built; FreeReferenceTables frees the lists
 * and leaves it at Released. Both let window events run between rows, so either can be asked for
 * while one is at work. The state turns such calls away, except that a release wanted during a
 * build is noted and carried out when the build ends. Counters of lists and texts let debug builds
 * check the totals.
 */
#include "reference/RefTables.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtGlobal>

#include "reference/RefFill.h"

namespace zkl {

// The rows exist from program start in a fixed number, so a reference to a row stays valid; before
// the load their lists are not created and their texts are empty.
std::array<THTMLTags, HTMLTagCount> HTMLTagTable;
std::array<TWMLTags, WMLTagCount> WMLTagTable;
std::array<TEvents, EventCount> EventTable;
std::array<TAttributes, AttributeCount> AttributeTable;
std::array<TAttrValues, AttrValueCount> AttrValueTable;
std::array<TPHPFunctions, PHPFunctionCount> PHPFunctionTable;
std::array<TPHPVars, PHPVarCount> PHPVarTable;
std::array<TPHPConsts, PHPConstCount> PHPConstTable;
std::array<TCompileOptions, CompileOptionCount> CompileOptionTable;
std::array<TDirectives, DirectiveCount> DirectiveTable;
std::array<TASP, ASPCount> ASPTable;
std::array<TSSI, SSICount> SSITable;
std::array<TCSS, CSSCount> CSSTable;
std::array<TCSSVals, CSSValCount> CSSValTable;
std::array<TJS, JSCount> JSTable;
std::array<TJSProps, JSPropCount> JSPropTable;
std::array<TJSMethods, JSMethodCount> JSMethodTable;
std::array<TPerlFuncs, PerlFuncCount> PerlFuncTable;
std::array<TPerlVars, PerlVarCount> PerlVarTable;
std::array<TPerlKeywords, PerlKeywordCount> PerlKeywordTable;
std::array<TPerlAPI, PerlAPICount> PerlAPITable;
std::array<TVBSTypes, VBSTypeCount> VBSTypeTable;
std::array<TVBS, VBSCount> VBSTable;
std::array<TCurl, CurlCount> CurlTable;
std::array<TVRML, VRMLCount> VRMLTable;

namespace {

TRefStrings HTMLColors;
TRefStrings DigitValues;
TRefStrings FontNames;

// Totals for the complete data, compared only in debug builds; they have to follow any change to
// the number of lists or placed texts.
constexpr int kReferenceListCount = 3749;
constexpr int kReferenceTextCount = 23067;

// Only ResetAll leads back to Empty. A release before any load also ends in Released, after which
// LoadReferenceTables refuses to build.
enum class BuildState { Empty, Building, Built, Released };
BuildState g_state = BuildState::Empty;
bool g_freeRequested = false;
std::function<void(const char*)> g_builderHook;
int g_pumps = 0;
int g_lists = 0;
int g_texts = 0;

void EnterBuilder(const char* name)
{
    if (g_builderHook)
        g_builderHook(name);
}

} // namespace

// ---- TRefStrings ----

void TRefStrings::Create()
{
    // Creating a list that exists would throw away its items and count it twice.
    Q_ASSERT(!exists_);
    items_.clear();
    exists_ = true;
    fontNames_ = false;
    ++g_lists;
}

void TRefStrings::Free()
{
    // clear() may keep the allocated capacity; squeeze() gives it back. Nothing here requires the
    // list to exist, so ResetAll can also free lists that were never created.
    items_.clear();
    items_.squeeze();
    exists_ = false;
    fontNames_ = false;
}

void TRefStrings::Add(const QString& item)
{
    Q_ASSERT(exists_);
    items_.append(item);
}

void TRefStrings::AddStrings(const QStringList& items)
{
    Q_ASSERT(exists_);
    items_.append(items);
}

void CountPlacedTexts(int n) { g_texts += n; }

// ---- Event pumping ----

// The one place where the build and the release let pending window events
// run (once a row), so the splash window stays painted.
void PumpReferenceEvents()
{
    // Counted with or without an application object, so the count equals the rows passed.
    // processEvents can lead back into this code, for instance with a release request.
    ++g_pumps;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

const TRefStrings& SharedHTMLColors() { return HTMLColors; }
const TRefStrings& SharedDigitValues() { return DigitValues; }
const TRefStrings& SharedFontNames() { return FontNames; }

const TRefStrings& HTMLColorsList() { return HTMLColors; }
const TRefStrings& DigitValuesList() { return DigitValues; }
const TRefStrings& FontNamesList() { return FontNames; }

// ---- Shared value lists ----

void InitValueLists()
{
    HTMLColors.Create();
    for (const char* c : {"black", "maroon", "green", "olive", "navy", "purple", "teal", "gray",
                          "silver", "red", "lime", "yellow", "blue", "fuchsia", "aqua", "white"})
        HTMLColors.Add(QString::fromLatin1(c));
    DigitValues.Create();
    for (char d = '0'; d <= '9'; ++d)
        DigitValues.Add(QString(QChar(d)));
    FontNames.Create();
    // The fonts installed right now; a font installed later appears at the
    // next start. Without a GUI application there is no font list.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        FontNames.AddStrings(QFontDatabase::families());
}

void FreeValueLists()
{
    HTMLColors.Free();
    DigitValues.Free();
    FontNames.Free();
}

// ---- Facts the readers share ----

bool IsVrmlNodeRow(const TVRML& row)
{
    static const QString kNodeGroups = QStringLiteral(
        "types, shapes, grouping, lighting, sensors, animation, media, geo, nurbs, environ, script");
    // The type is searched for as a case-sensitive substring, so "geo" matches. The test for empty
    // is needed because every string contains the empty one, and rows without a type would count
    // as nodes.
    return !row.VrmlType.isEmpty() && kNodeGroups.contains(row.VrmlType);
}

int VrmlNodeRowCount()
{
    int n = 0;
    for (const TVRML& row : VRMLTable)
        if (IsVrmlNodeRow(row))
            ++n;
    return n;
}

int StaticCompletionItemCount()
{
    return HTMLTagCount + WMLTagCount + PHPFunctionCount + PHPConstCount + PHPVarCount + CompileOptionCount +
           DirectiveCount + ASPCount + SSICount + JSCount + PerlFuncCount + PerlVarCount + PerlKeywordCount +
           PerlAPICount + VBSTypeCount + VBSCount + CurlCount + VrmlNodeRowCount();
}

int ReferenceTreeItemCount()
{
    // Against the completion count this has the CSS rows and lacks the PHP constants, so 2,797 -
    // 2,656 = 141 is CSSCount minus PHPConstCount.
    return HTMLTagCount + PHPFunctionCount + PHPVarCount + CompileOptionCount + DirectiveCount + PerlFuncCount +
           PerlVarCount + PerlAPICount + PerlKeywordCount + JSCount + VBSCount + VBSTypeCount + CurlCount +
           CSSCount + ASPCount + WMLTagCount + SSICount + VrmlNodeRowCount();
}

// ---- Load and free ----

namespace {

struct Step {
    const char* name;
    void (*run)();
};

// InitValueLists has to stay first: later builders copy the shared lists into their rows and would
// copy nothing if they ran before it.
const Step kBuildSteps[] = {
    {"InitValueLists", InitValueLists},
    {"InitHTMLTags", InitHTMLTags},
    {"InitWMLTags", InitWMLTags},
    {"InitAttributes", InitAttributes},
    {"InitAttrValues", InitAttrValues},
    {"InitEvents", InitEvents},
    {"InitPHPFunctions", InitPHPFunctions},
    {"InitPHPVars", InitPHPVars},
    {"InitPHPConsts", InitPHPConsts},
    {"InitCompileOptions", InitCompileOptions},
    {"InitDirectives", InitDirectives},
    {"InitASP", InitASP},
    {"InitSSI", InitSSI},
    {"InitCSS", InitCSS},
    {"InitCSSVals", InitCSSVals},
    {"InitJS", InitJS},
    {"InitJSProps", InitJSProps},
    {"InitJSMethods", InitJSMethods},
    {"InitPerlFuncs", InitPerlFuncs},
    {"InitPerlVars", InitPerlVars},
    {"InitPerlKeywords", InitPerlKeywords},
    {"InitPerlAPI", InitPerlAPI},
    {"InitVBSTypes", InitVBSTypes},
    {"InitVBS", InitVBS},
    {"InitCurl", InitCurl},
    {"InitVRML", InitVRML},
};

// Covers just the tables with lists; a table that gains its first list needs a release routine
// added here.
void ReleaseAll()
{
    FreePHPFunctions();
    FreeHTMLTags();
    FreeWMLTags();
    FreePHPVars();
    FreeAttributes();
    FreeCompileOptions();
    FreeDirectives();
    FreeCSS();
    FreeJS();
    FreePerlFuncs();
    FreePerlVars();
    FreePerlKeywords();
    FreePerlAPI();
    FreeVBS();
    FreeVRML();
    FreeValueLists();
}

} // namespace

void LoadReferenceTables()
{
    // A second build would append every list twice.
    Q_ASSERT_X(g_state == BuildState::Empty, "LoadReferenceTables", "the tables are built once a process");
    // Also reached after a release, and the check that still works when assertions are compiled
    // out.
    if (g_state != BuildState::Empty) {
        qWarning("LoadReferenceTables: the reference tables are already built");
        return;
    }
    g_state = BuildState::Building;
    // Its destructor runs when the function is left, by return or exception, and so after the
    // checks below, which need the build's results in place.
    struct EndOfBuild {
        ~EndOfBuild()
        {
            // Also after a failed step: the program runs with what was built.
            g_state = BuildState::Built;
            // The state is already Built at this point, so the call releases the tables instead of
            // noting the request again.
            if (g_freeRequested) {
                g_freeRequested = false;
                FreeReferenceTables();
            }
        }
    } endOfBuild;
    // Only ResetAll sets the counters back, so the checks compare differences, not totals.
    const int listsBefore = g_lists;
    const int textsBefore = g_texts;
    for (const Step& step : kBuildSteps) {
        EnterBuilder(step.name);
        step.run();
    }
    // 3,746 record lists and the three shared value lists; 100 VRML nodes,
    // so 2,656 completion items and 2,797 tree items.
    Q_ASSERT(g_lists - listsBefore == kReferenceListCount);
    Q_ASSERT(VrmlNodeRowCount() == 100);
    Q_ASSERT(StaticCompletionItemCount() == 2656);
    Q_ASSERT(ReferenceTreeItemCount() == 2797);
    // Every text of the data placed once ("datatainting" has no Syntax).
    Q_ASSERT(g_texts - textsBefore == kReferenceTextCount);
}

void FreeReferenceTables()
{
    if (g_state == BuildState::Building) {
        // Never free lists that a builder is still filling.
        g_freeRequested = true;
        return;
    }
    if (g_state == BuildState::Released)
        return;
    // Set before the lists go, because ReleaseAll lets events run and a second request from one of
    // them must find the release already begun.
    g_state = BuildState::Released;
    ReleaseAll();
}

bool ReferenceReady() { return g_state == BuildState::Built; }
bool ReferenceBuilding() { return g_state == BuildState::Building; }

namespace reftest {

void SetBuilderHook(std::function<void(const char*)> hook) { g_builderHook = std::move(hook); }
int PumpCount() { return g_pumps; }
int CreatedListCount() { return g_lists; }
int PlacedTextCount() { return g_texts; }

void ResetAll()
{
    ReleaseAll();
    HTMLTagTable = {};
    WMLTagTable = {};
    EventTable = {};
    AttributeTable = {};
    AttrValueTable = {};
    PHPFunctionTable = {};
    PHPVarTable = {};
    PHPConstTable = {};
    CompileOptionTable = {};
    DirectiveTable = {};
    ASPTable = {};
    SSITable = {};
    CSSTable = {};
    CSSValTable = {};
    JSTable = {};
    JSPropTable = {};
    JSMethodTable = {};
    PerlFuncTable = {};
    PerlVarTable = {};
    PerlKeywordTable = {};
    PerlAPITable = {};
    VBSTypeTable = {};
    VBSTable = {};
    CurlTable = {};
    VRMLTable = {};
    g_state = BuildState::Empty;
    g_freeRequested = false;
    // Zeroed after ReleaseAll, which raises the pump count itself; the builder hook stays
    // installed.
    g_pumps = 0;
    g_lists = 0;
    g_texts = 0;
}

} // namespace reftest

} // namespace zkl
