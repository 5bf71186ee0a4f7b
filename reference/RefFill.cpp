// The 25 builders and the release routines. Each builder of a table with
// lists first creates every row's lists (letting events run once a row),
// then fills the rows in index order from the compiled-in data.
#include "reference/RefFill.h"

#include <QHash>
#include <QtGlobal>

#include "reference/RefRaw.h"

namespace zkl {

namespace {

using refdata::RawTable;

// Reads one generated table by field name. A table that was not generated
// reads as empty rows, so a build without data still gives complete lists.
class RawReader {
public:
    // A null result is kept, not reported; the accessors cope with it, so the builders need no
    // test of their own.
    explicit RawReader(const char* table) : t_(refdata::FindRawTable(table)) {}

    // Turns a field name into a column index by a linear scan, so the builders resolve their
    // columns once before the row loop. Without a table the answer is -1, as it is for an unknown
    // name after an assertion in debug builds; Cell treats -1 as an empty cell.
    int Col(const char* field) const
    {
        if (!t_)
            return -1;
        for (int c = 0; c < t_->cols; ++c)
            if (qstrcmp(t_->colNames[c], field) == 0)
                return c;
        Q_ASSERT_X(false, "RawReader", field);
        return -1;
    }

    int Rows() const { return t_ ? t_->rows : 0; }

    // Reads at most the first string of the cell. An empty cell gives an empty QString and is not
    // counted, so the running total covers only texts the data really holds.
    QString Text(int row, int col) const
    {
        const refdata::RawCell* cell = Cell(row, col);
        if (!cell || cell->count == 0)
            return {};
        CountPlacedTexts(1);
        return QString::fromUtf8(t_->strings[cell->first]);
    }

    bool Flag(int row, int col) const
    {
        const refdata::RawCell* cell = Cell(row, col);
        return cell && cell->count > 0;
    }

    // Appends the cell's strings in pool order without clearing first, so the target must have
    // been created and a second fill would double it. A cell with first 5 and count 3 appends
    // strings 5, 6 and 7.
    void List(int row, int col, TRefStrings& into) const
    {
        const refdata::RawCell* cell = Cell(row, col);
        if (!cell)
            return;
        for (int k = 0; k < cell->count; ++k) {
            const char* s = t_->strings[cell->first + k];
            // An empty item has its terminating zero at s[0], so it fails this test and is added
            // as an ordinary, counted text.
            if (s[0] == refdata::kSharedListMark) {
                // A copy, made now: later changes to the shared list never
                // reach this row.
                into.AddStrings(SharedList(s + 1).Items());
                // AddStrings brings over the items alone, so a row that takes the font list has to
                // be marked in a separate step. The other two shared lists get no mark.
                if (qstrcmp(s + 1, "FontNames") == 0)
                    into.MarkFontNames();
            } else {
                into.Add(QString::fromUtf8(s));
                CountPlacedTexts(1);
            }
        }
    }

private:
    // The bounds check behind Text, Flag and List. Where the generated table has fewer rows than
    // the table's constant, the surplus rows get null here and stay with empty texts and lists.
    const refdata::RawCell* Cell(int row, int col) const
    {
        if (!t_ || col < 0 || row >= t_->rows)
            return nullptr;
        // Cells lie row by row: with 4 columns, row 2 and column 1 lead to index 2 * 4 + 1 = 9.
        return &t_->cells[row * t_->cols + col];
    }

    // Resolves the name that follows the mark. A new shared list needs its own branch above the
    // last one, because with assertions compiled out an unmatched name ends at the font list.
    static const TRefStrings& SharedList(const char* name)
    {
        if (qstrcmp(name, "HTMLColors") == 0)
            return SharedHTMLColors();
        if (qstrcmp(name, "DigitValues") == 0)
            return SharedDigitValues();
        Q_ASSERT(qstrcmp(name, "FontNames") == 0);
        return SharedFontNames();
    }

    // Borrowed from the generated data and never freed here; null when the table was not
    // generated.
    const RawTable* t_;
};

// First pass of a builder: every row's lists, created empty, events let run
// once a row before its lists are created.
template <typename Table, typename CreateRow>
void CreateRowLists(Table& table, CreateRow create)
{
    for (auto& row : table) {
        // Handlers that run here meet a table whose lists are only partly created. During a load
        // ReferenceReady() stays false until the build has ended, which is how they can tell.
        PumpReferenceEvents();
        create(row);
    }
}

// A release routine: once a row, events first, then the row's lists.
template <typename Table, typename FreeRow>
void FreeRowLists(Table& table, FreeRow free)
{
    for (auto& row : table) {
        // FreeReferenceTables has already set the state to released, so a handler that asks for
        // the release again returns at once.
        PumpReferenceEvents();
        free(row);
    }
}

} // namespace

// ---- HTML and WML tags ----

void InitHTMLTags()
{
    // All lists have to exist before the fill loop starts, since adding to a list that was not
    // created trips an assertion.
    CreateRowLists(HTMLTagTable, [](THTMLTags& r) {
        r.Description.Create();
        r.Attributes.Create();
        r.Events.Create();
    });
    RawReader d("HTMLTagTable");
    const int name = d.Col("Name"), category = d.Col("Category"), description = d.Col("Description"),
              attributes = d.Col("Attributes"), events = d.Col("Events"), noClose = d.Col("NoCloseTag");
    // Runs over the fixed row count, not the rows of the generated data, so each row is written
    // even when the data is shorter or absent.
    for (int i = 0; i < HTMLTagCount; ++i) {
        THTMLTags& r = HTMLTagTable[i];
        r.Name = d.Text(i, name);
        r.Category = d.Text(i, category);
        d.List(i, description, r.Description);
        d.List(i, attributes, r.Attributes);
        d.List(i, events, r.Events);
        // Only a set flag is written; otherwise the row keeps the value it had, so a rebuild
        // relies on ResetAll having replaced the rows.
        if (d.Flag(i, noClose))
            r.NoCloseTag = true;
    }
}

// Gives back the lists only. Name, Category and NoCloseTag keep their values after the release.
void FreeHTMLTags()
{
    FreeRowLists(HTMLTagTable, [](THTMLTags& r) {
        r.Description.Free();
        r.Attributes.Free();
        r.Events.Free();
    });
}

// Syntax is a list in this table, whereas the other builders read it as a single text, so here it
// has to be created and freed with the other lists.
void InitWMLTags()
{
    CreateRowLists(WMLTagTable, [](TWMLTags& r) {
        r.Description.Create();
        r.Attributes.Create();
        r.Syntax.Create();
    });
    RawReader d("WMLTagTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description"),
              attributes = d.Col("Attributes"), noClose = d.Col("NoCloseTag");
    for (int i = 0; i < WMLTagCount; ++i) {
        TWMLTags& r = WMLTagTable[i];
        r.Name = d.Text(i, name);
        d.List(i, syntax, r.Syntax);
        d.List(i, description, r.Description);
        d.List(i, attributes, r.Attributes);
        // Assigned in both directions, unlike the flag of the HTML tags, so a cleared flag also
        // overwrites an earlier value.
        r.NoCloseTag = d.Flag(i, noClose);
    }
}

void FreeWMLTags()
{
    FreeRowLists(WMLTagTable, [](TWMLTags& r) {
        r.Description.Free();
        r.Attributes.Free();
        r.Syntax.Free();
    });
}

// ---- Events, attributes, attribute values ----

void InitEvents()
{
    // This table has no lists, so there is no creation pass and no release routine, and no events
    // are let through while it is filled.
    RawReader d("EventTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < EventCount; ++i) {
        EventTable[i].Name = d.Text(i, name);
        EventTable[i].Description = d.Text(i, description);
    }
}

void InitAttributes()
{
    CreateRowLists(AttributeTable, [](TAttributes& r) { r.Values.Create(); });
    RawReader d("AttributeTable");
    const int name = d.Col("Name"), description = d.Col("Description"), values = d.Col("Values"),
              noValue = d.Col("NoValue");
    for (int i = 0; i < AttributeCount; ++i) {
        TAttributes& r = AttributeTable[i];
        r.Name = d.Text(i, name);
        r.Description = d.Text(i, description);
        // A marked item is expanded here, so InitValueLists must have run before. A cell holding
        // only the DigitValues mark becomes ten items, "0" to "9", and adds nothing to the text
        // count.
        d.List(i, values, r.Values);
        if (d.Flag(i, noValue))
            r.NoValue = true;
    }
}

// Frees the rows' own copies of shared values; the shared lists themselves stay until
// FreeValueLists.
void FreeAttributes()
{
    FreeRowLists(AttributeTable, [](TAttributes& r) { r.Values.Free(); });
}

void InitAttrValues()
{
    RawReader d("AttrValueTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < AttrValueCount; ++i) {
        AttrValueTable[i].Name = d.Text(i, name);
        AttrValueTable[i].Description = d.Text(i, description);
    }
}

// ---- PHP ----

void InitPHPFunctions()
{
    CreateRowLists(PHPFunctionTable, [](TPHPFunctions& r) { r.Description.Create(); });
    RawReader d("PHPFunctionTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description"),
              category = d.Col("Category");
    for (int i = 0; i < PHPFunctionCount; ++i) {
        TPHPFunctions& r = PHPFunctionTable[i];
        r.Name = d.Text(i, name);
        r.Syntax = d.Text(i, syntax);
        // Each ordinary item counts as one placed text, while Name, Syntax and Category count once
        // at most.
        d.List(i, description, r.Description);
        r.Category = d.Text(i, category);
    }
}

void FreePHPFunctions()
{
    FreeRowLists(PHPFunctionTable, [](TPHPFunctions& r) { r.Description.Free(); });
}

void InitPHPVars()
{
    CreateRowLists(PHPVarTable, [](TPHPVars& r) { r.Description.Create(); });
    RawReader d("PHPVarTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description"),
              category = d.Col("Category");
    for (int i = 0; i < PHPVarCount; ++i) {
        TPHPVars& r = PHPVarTable[i];
        r.Name = d.Text(i, name);
        r.Syntax = d.Text(i, syntax);
        d.List(i, description, r.Description);
        r.Category = d.Text(i, category);
    }
}

void FreePHPVars()
{
    FreeRowLists(PHPVarTable, [](TPHPVars& r) { r.Description.Free(); });
}

void InitPHPConsts()
{
    RawReader d("PHPConstTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < PHPConstCount; ++i) {
        PHPConstTable[i].Name = d.Text(i, name);
        PHPConstTable[i].Description = d.Text(i, description);
    }
}

void InitCompileOptions()
{
    // Create asserts that the list does not exist yet, so this builder cannot run twice without
    // FreeCompileOptions in between.
    CreateRowLists(CompileOptionTable, [](TCompileOptions& r) { r.Description.Create(); });
    RawReader d("CompileOptionTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description");
    for (int i = 0; i < CompileOptionCount; ++i) {
        TCompileOptions& r = CompileOptionTable[i];
        r.Name = d.Text(i, name);
        r.Syntax = d.Text(i, syntax);
        d.List(i, description, r.Description);
    }
}

void FreeCompileOptions()
{
    FreeRowLists(CompileOptionTable, [](TCompileOptions& r) { r.Description.Free(); });
}

void InitDirectives()
{
    CreateRowLists(DirectiveTable, [](TDirectives& r) { r.Description.Create(); });
    RawReader d("DirectiveTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description");
    for (int i = 0; i < DirectiveCount; ++i) {
        TDirectives& r = DirectiveTable[i];
        r.Name = d.Text(i, name);
        r.Syntax = d.Text(i, syntax);
        d.List(i, description, r.Description);
    }
}

void FreeDirectives()
{
    FreeRowLists(DirectiveTable, [](TDirectives& r) { r.Description.Free(); });
}

// ---- ASP and SSI ----

void InitASP()
{
    // Three single texts a row and no list, so FreeReferenceTables leaves this table as it is.
    RawReader d("ASPTable");
    const int category = d.Col("Category"), name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < ASPCount; ++i) {
        ASPTable[i].Category = d.Text(i, category);
        ASPTable[i].Name = d.Text(i, name);
        ASPTable[i].Description = d.Text(i, description);
    }
}

void InitSSI()
{
    RawReader d("SSITable");
    const int category = d.Col("Category"), name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < SSICount; ++i) {
        SSITable[i].Category = d.Text(i, category);
        SSITable[i].Name = d.Text(i, name);
        SSITable[i].Description = d.Text(i, description);
    }
}

// ---- CSS ----

void InitCSS()
{
    CreateRowLists(CSSTable, [](TCSS& r) { r.Values.Create(); });
    RawReader d("CSSTable");
    const int category = d.Col("Category"), name = d.Col("Name"), description = d.Col("Description"),
              values = d.Col("Values");
    for (int i = 0; i < CSSCount; ++i) {
        TCSS& r = CSSTable[i];
        r.Category = d.Text(i, category);
        r.Name = d.Text(i, name);
        r.Description = d.Text(i, description);
        // A FontNames mark brings in the families found when InitValueLists ran, and none without
        // a GUI application; the row's list is marked in both cases.
        d.List(i, values, r.Values);
    }
}

void FreeCSS()
{
    FreeRowLists(CSSTable, [](TCSS& r) { r.Values.Free(); });
}

void InitCSSVals()
{
    RawReader d("CSSValTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < CSSValCount; ++i) {
        CSSValTable[i].Name = d.Text(i, name);
        CSSValTable[i].Description = d.Text(i, description);
    }
}

// ---- JavaScript ----

void InitJS()
{
    // Three lists a row make 3 * JSCount lists. Adding or dropping one changes the total that
    // LoadReferenceTables expects and needs the matching change in FreeJS.
    CreateRowLists(JSTable, [](TJS& r) {
        r.Properties.Create();
        r.Methods.Create();
        r.Events.Create();
    });
    RawReader d("JSTable");
    const int name = d.Col("Name"), description = d.Col("Description"), properties = d.Col("Properties"),
              methods = d.Col("Methods"), events = d.Col("Events");
    for (int i = 0; i < JSCount; ++i) {
        TJS& r = JSTable[i];
        r.Name = d.Text(i, name);
        r.Description = d.Text(i, description);
        d.List(i, properties, r.Properties);
        d.List(i, methods, r.Methods);
        d.List(i, events, r.Events);
    }
}

void FreeJS()
{
    FreeRowLists(JSTable, [](TJS& r) {
        r.Properties.Free();
        r.Methods.Free();
        r.Events.Free();
    });
}

void InitJSProps()
{
    RawReader d("JSPropTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < JSPropCount; ++i) {
        JSPropTable[i].Name = d.Text(i, name);
        JSPropTable[i].Description = d.Text(i, description);
    }
}

void InitJSMethods()
{
    RawReader d("JSMethodTable");
    const int name = d.Col("Name"), description = d.Col("Description"), syntax = d.Col("Syntax");
    for (int i = 0; i < JSMethodCount; ++i) {
        JSMethodTable[i].Name = d.Text(i, name);
        JSMethodTable[i].Description = d.Text(i, description);
        JSMethodTable[i].Syntax = d.Text(i, syntax);
    }
}

// ---- Perl ----

namespace {
// Fills the rows between the two bounds, both included, and expects their lists to exist already.
void FillPerlFuncRows(int from, int to)
{
    RawReader d("PerlFuncTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), category = d.Col("Category"),
              description = d.Col("Description");
    for (int i = from; i <= to; ++i) {
        TPerlFuncs& r = PerlFuncTable[i];
        r.Name = d.Text(i, name);
        r.Syntax = d.Text(i, syntax);
        r.Category = d.Text(i, category);
        d.List(i, description, r.Description);
    }
}
} // namespace

// Creates the lists of the whole table once before either half is filled. The halves create
// nothing themselves, so one called on its own fails the assertion in Add, and one called twice
// appends its descriptions again.
void InitPerlFuncs()
{
    CreateRowLists(PerlFuncTable, [](TPerlFuncs& r) { r.Description.Create(); });
    InitPerlFuncs1();
    InitPerlFuncs2();
}

// Covers 71 rows, 0 to 70 inclusive. The second part has to start at 71, or rows would be skipped
// or get their description twice.
void InitPerlFuncs1() { FillPerlFuncRows(0, 70); }
void InitPerlFuncs2() { FillPerlFuncRows(71, PerlFuncCount - 1); }

void FreePerlFuncs()
{
    FreeRowLists(PerlFuncTable, [](TPerlFuncs& r) { r.Description.Free(); });
}

void InitPerlVars()
{
    CreateRowLists(PerlVarTable, [](TPerlVars& r) { r.Description.Create(); });
    RawReader d("PerlVarTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < PerlVarCount; ++i) {
        PerlVarTable[i].Name = d.Text(i, name);
        d.List(i, description, PerlVarTable[i].Description);
    }
}

void FreePerlVars()
{
    FreeRowLists(PerlVarTable, [](TPerlVars& r) { r.Description.Free(); });
}

void InitPerlKeywords()
{
    CreateRowLists(PerlKeywordTable, [](TPerlKeywords& r) { r.Description.Create(); });
    RawReader d("PerlKeywordTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < PerlKeywordCount; ++i) {
        PerlKeywordTable[i].Name = d.Text(i, name);
        d.List(i, description, PerlKeywordTable[i].Description);
    }
}

void FreePerlKeywords()
{
    FreeRowLists(PerlKeywordTable, [](TPerlKeywords& r) { r.Description.Free(); });
}

void InitPerlAPI()
{
    CreateRowLists(PerlAPITable, [](TPerlAPI& r) { r.Description.Create(); });
    RawReader d("PerlAPITable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description");
    for (int i = 0; i < PerlAPICount; ++i) {
        PerlAPITable[i].Name = d.Text(i, name);
        PerlAPITable[i].Syntax = d.Text(i, syntax);
        // With no generated table this appends nothing; the list is still created, just empty.
        d.List(i, description, PerlAPITable[i].Description);
    }
}

void FreePerlAPI()
{
    FreeRowLists(PerlAPITable, [](TPerlAPI& r) { r.Description.Free(); });
}

// ---- VBScript ----

void InitVBSTypes()
{
    // Description is a single text here but a list in VBSTable, so this table needs no release
    // routine.
    RawReader d("VBSTypeTable");
    const int name = d.Col("Name"), description = d.Col("Description");
    for (int i = 0; i < VBSTypeCount; ++i) {
        VBSTypeTable[i].Name = d.Text(i, name);
        VBSTypeTable[i].Description = d.Text(i, description);
    }
}

void InitVBS()
{
    CreateRowLists(VBSTable, [](TVBS& r) { r.Description.Create(); });
    RawReader d("VBSTable");
    const int name = d.Col("Name"), syntax = d.Col("Syntax"), description = d.Col("Description");
    for (int i = 0; i < VBSCount; ++i) {
        VBSTable[i].Name = d.Text(i, name);
        VBSTable[i].Syntax = d.Text(i, syntax);
        d.List(i, description, VBSTable[i].Description);
    }
}

void FreeVBS()
{
    FreeRowLists(VBSTable, [](TVBS& r) { r.Description.Free(); });
}

// ---- curl ----

void InitCurl()
{
    RawReader d("CurlTable");
    const int category = d.Col("Category"), name = d.Col("Name"), syntax = d.Col("Syntax"),
              description = d.Col("Description");
    for (int i = 0; i < CurlCount; ++i) {
        CurlTable[i].Category = d.Text(i, category);
        CurlTable[i].Name = d.Text(i, name);
        CurlTable[i].Syntax = d.Text(i, syntax);
        CurlTable[i].Description = d.Text(i, description);
    }
}

// ---- VRML ----

void InitVRML()
{
    CreateRowLists(VRMLTable, [](TVRML& r) {
        r.Fields.Create();
        r.Description.Create();
    });
    RawReader d("VRMLTable");
    const int category = d.Col("Category"), name = d.Col("Name"), type = d.Col("VrmlType"),
              fields = d.Col("Fields"), description = d.Col("Description"), syntax = d.Col("Syntax");
    for (int i = 0; i < VRMLCount; ++i) {
        TVRML& r = VRMLTable[i];
        r.Category = d.Text(i, category);
        r.Name = d.Text(i, name);
        // IsVrmlNodeRow judges a row by this field, so the node count and both item totals are
        // right only after this builder has run.
        r.VrmlType = d.Text(i, type);
        d.List(i, fields, r.Fields);
        d.List(i, description, r.Description);
        r.Syntax = d.Text(i, syntax);
    }
}

// VrmlType is left in place, so VrmlNodeRowCount gives the same number after the release as before
// it.
void FreeVRML()
{
    FreeRowLists(VRMLTable, [](TVRML& r) {
        r.Fields.Free();
        r.Description.Free();
    });
}

} // namespace zkl
