#pragma once
// The built-in reference: 25 fixed tables of web-language items, built once
// at start-up by LoadReferenceTables and whose lists are released at close by
// FreeReferenceTables. Readers index the arrays directly (0 .. count-1) and
// should only read while ReferenceReady() is true.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace zkl {

// Kind of a reference item and of a reference-tree node (also the image
// index of the node).
enum TRefItemKind : int {
    rikCategory = 0,
    rikHTMLTag = 1,
    rikEvent = 2,
    rikAttribute = 3,
    rikAttrValue = 4,
    rikPHPFunction = 5,
    rikPHPVar = 6,
    rikPHPCompileOption = 7,
    rikPHPDirective = 8,
    rikJSObject = 9,
    rikJSProperty = 10,
    rikJSMethod = 11,
    rikJSEvent = 12,
    rikVBSType = 13,
    rikVBSFunction = 14,
    rikCSSProperty = 15,
    rikCSSValue = 16,
    rikPerlFunction = 17,
    rikPerlVar = 18,
    rikPerlAPI = 19,
    rikPerlKeyword = 20,
    rikASP = 21,
    rikSSI = 22,
    rikCurlOption = 23,
    rikVRMLElement = 24,
    rikWMLTag = 36,
    rikPHPConst = 37,
};

// A string list owned by a record. It does not exist until its table's
// builder creates it and stops existing when the table's release routine
// frees it; reading a list that does not exist gives an empty list, so a
// reader never crashes on a table that was only partly built.
class TRefStrings {
public:
    bool Exists() const { return exists_; }
    void Create();   // empty; creating twice is a fault (asserted)
    void Free();     // freeing a list that does not exist does nothing
    void Add(const QString& item);
    void AddStrings(const QStringList& items);

    int Count() const { return int(items_.size()); }
    const QString& operator[](int i) const { return items_[i]; }
    const QStringList& Items() const { return items_; }
    bool contains(const QString& s) const { return items_.contains(s); }
    // The text form: the items joined by CR LF.
    QString Text() const { return items_.join(QStringLiteral("\r\n")); }
    QStringList::const_iterator begin() const { return items_.cbegin(); }
    QStringList::const_iterator end() const { return items_.cend(); }
    // Set when the builder copied the installed fonts into this list, so
    // readers recognise a font list by how it was built, not by comparing
    // it with the fonts installed now.
    bool HoldsFontNames() const { return fontNames_; }
    void MarkFontNames() { fontNames_ = true; }

private:
    QStringList items_;
    bool exists_ = false;
    bool fontNames_ = false;
};

// ---- Record types (fields in the designed order) ----

struct THTMLTags {
    QString Name;
    QString Category;
    TRefStrings Description;
    TRefStrings Attributes;
    TRefStrings Events;
    bool NoCloseTag = false;
};

struct TWMLTags {
    QString Name;
    TRefStrings Syntax;
    TRefStrings Description;
    TRefStrings Attributes;
    bool NoCloseTag = false;
};

struct TEvents {
    QString Name;
    QString Description;
};

struct TAttributes {
    QString Name;
    QString Description;
    TRefStrings Values;
    bool NoValue = false;
};

struct TAttrValues {
    QString Name;
    QString Description;
};

struct TPHPFunctions {
    QString Name;
    QString Syntax;
    TRefStrings Description;
    QString Category;
};

struct TPHPVars {
    QString Name;
    QString Syntax;
    TRefStrings Description;
    QString Category;
};

struct TPHPConsts {
    QString Name;
    QString Description;
};

struct TCompileOptions {
    QString Name;
    QString Syntax;
    TRefStrings Description;
};

struct TDirectives {
    QString Name;
    QString Syntax;
    TRefStrings Description;
};

struct TASP {
    QString Category;
    QString Name;
    QString Description;
};

struct TSSI {
    QString Category;
    QString Name;
    QString Description;
};

struct TCSS {
    QString Category;
    QString Name;
    QString Description;
    TRefStrings Values;
};

struct TCSSVals {
    QString Name;
    QString Description;
};

struct TJS {
    QString Name;
    QString Description;
    TRefStrings Properties;
    TRefStrings Methods;
    TRefStrings Events;
};

struct TJSProps {
    QString Name;
    QString Description;
};

struct TJSMethods {
    QString Name;
    QString Description;
    QString Syntax;
};

struct TPerlFuncs {
    QString Name;
    QString Syntax;
    QString Category;
    TRefStrings Description;
};

struct TPerlVars {
    QString Name;
    TRefStrings Description;
};

struct TPerlKeywords {
    QString Name;
    TRefStrings Description;
};

struct TPerlAPI {
    QString Name;
    QString Syntax;
    TRefStrings Description;
};

struct TVBSTypes {
    QString Name;
    QString Description;
};

struct TVBS {
    QString Name;
    QString Syntax;
    TRefStrings Description;
};

struct TCurl {
    QString Category;
    QString Name;
    QString Syntax;
    QString Description;
};

struct TVRML {
    QString Category;
    QString Name;
    QString VrmlType;
    TRefStrings Fields;
    TRefStrings Description;
    QString Syntax;
};

// ---- Row counts ----
inline constexpr int HTMLTagCount = 112;
inline constexpr int WMLTagCount = 34;
inline constexpr int EventCount = 63;
inline constexpr int AttributeCount = 172;
inline constexpr int AttrValueCount = 336;
inline constexpr int PHPFunctionCount = 1293;
inline constexpr int PHPVarCount = 44;
inline constexpr int PHPConstCount = 5;
inline constexpr int CompileOptionCount = 38;
inline constexpr int DirectiveCount = 86;
inline constexpr int ASPCount = 11;
inline constexpr int SSICount = 86;
inline constexpr int CSSCount = 146;
inline constexpr int CSSValCount = 250;
inline constexpr int JSCount = 63;
inline constexpr int JSPropCount = 239;
inline constexpr int JSMethodCount = 227;
inline constexpr int PerlFuncCount = 184;
inline constexpr int PerlVarCount = 77;
inline constexpr int PerlKeywordCount = 20;
inline constexpr int PerlAPICount = 262;
inline constexpr int VBSTypeCount = 12;
inline constexpr int VBSCount = 87;
inline constexpr int CurlCount = 142;
inline constexpr int VRMLCount = 355;

// ---- The tables (global, alive for the whole process) ----
extern std::array<THTMLTags, HTMLTagCount> HTMLTagTable;
extern std::array<TWMLTags, WMLTagCount> WMLTagTable;
extern std::array<TEvents, EventCount> EventTable;
extern std::array<TAttributes, AttributeCount> AttributeTable;
extern std::array<TAttrValues, AttrValueCount> AttrValueTable;
extern std::array<TPHPFunctions, PHPFunctionCount> PHPFunctionTable;
extern std::array<TPHPVars, PHPVarCount> PHPVarTable;
extern std::array<TPHPConsts, PHPConstCount> PHPConstTable;
extern std::array<TCompileOptions, CompileOptionCount> CompileOptionTable;
extern std::array<TDirectives, DirectiveCount> DirectiveTable;
extern std::array<TASP, ASPCount> ASPTable;
extern std::array<TSSI, SSICount> SSITable;
extern std::array<TCSS, CSSCount> CSSTable;
extern std::array<TCSSVals, CSSValCount> CSSValTable;
extern std::array<TJS, JSCount> JSTable;
extern std::array<TJSProps, JSPropCount> JSPropTable;
extern std::array<TJSMethods, JSMethodCount> JSMethodTable;
extern std::array<TPerlFuncs, PerlFuncCount> PerlFuncTable;
extern std::array<TPerlVars, PerlVarCount> PerlVarTable;
extern std::array<TPerlKeywords, PerlKeywordCount> PerlKeywordTable;
extern std::array<TPerlAPI, PerlAPICount> PerlAPITable;
extern std::array<TVBSTypes, VBSTypeCount> VBSTypeTable;
extern std::array<TVBS, VBSCount> VBSTable;
extern std::array<TCurl, CurlCount> CurlTable;
extern std::array<TVRML, VRMLCount> VRMLTable;

// ---- Build and release ----

// Builds the shared value lists and the 25 tables in their fixed order.
// Runs once a process; a second call is a precondition violation (asserted
// in debug builds, ignored otherwise: nothing is appended twice).
// An exception from a builder ends the build there and reaches the caller;
// the tables built so far stay usable and the later ones stay empty.
// The caller (the main window) then runs the completion-list and tree steps.
void LoadReferenceTables();

// Releases every list of every table and the shared value lists. Safe after
// a partial build and when called twice. Called during the build (from an
// event processed by the build's pumping) it only marks the release, which
// then runs as soon as the build has ended.
void FreeReferenceTables();

// True from the end of LoadReferenceTables until FreeReferenceTables begins.
// While it is false, every lookup answers "not found".
bool ReferenceReady();
// True while LoadReferenceTables runs (a close must wait for the build).
bool ReferenceBuilding();

// The shared value lists, alive from InitValueLists to FreeValueLists.
const TRefStrings& HTMLColorsList();
const TRefStrings& DigitValuesList();
const TRefStrings& FontNamesList();

// ---- Facts the readers share ----

// The VRML node test: a row is a node row when its VrmlType is one of the
// node-group words. An empty VrmlType is refused explicitly (every text
// contains the empty text).
bool IsVrmlNodeRow(const TVRML& row);
int VrmlNodeRowCount();
// Items of the static completion list with every source on: every row of
// the seventeen tables it takes plus the VRML node rows (2,656).
int StaticCompletionItemCount();
// Item nodes of the full reference tree: every row of the seventeen tables
// walked besides VRMLTable plus the VRML node rows (2,797).
int ReferenceTreeItemCount();

// ---- Test seams ----
namespace reftest {
// Called with the builder's name ("InitCSS") before each build step; may
// throw to simulate a failure. Empty by default.
void SetBuilderHook(std::function<void(const char* builder)> hook);
// Number of event-pump calls made since the last reset.
int PumpCount();
// Number of string lists created since the last reset.
int CreatedListCount();
// Number of texts placed by the builders since the last reset (23,067 for a
// whole build).
int PlacedTextCount();
// Returns every table and shared list to the initial state (texts too).
void ResetAll();
} // namespace reftest

} // namespace zkl
