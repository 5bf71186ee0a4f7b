/*
 * Gives tests access by table name and row number to reference tables whose record types differ. A
 * test takes a name from the list of names, asks for the row count and then views single rows,
 * whose fields come back in maps keyed by field name. The views copy from the global tables, so
 * the tables must be built first for the contents to mean anything. An unknown table or a row out
 * of range is reported in the result and never reaches an index operation.
 */
#include "TableRowView.h"

namespace zkl::test {

namespace {

// Works for any container with size(). The size is cast to int so that a negative row is compared
// as a signed number instead of turning into a huge unsigned one.
template <typename Table>
bool InRange(const Table& t, int row)
{
    return row >= 0 && row < int(t.size());
}

} // namespace

const std::vector<std::string>& TableNames()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // program. A table added here also needs its entry in the row counts and in the row view,
    // because the tests walk this list and query both.
    static const std::vector<std::string> names = {
        "HTMLTagTable", "WMLTagTable", "EventTable", "AttributeTable", "AttrValueTable", "PHPFunctionTable",
        "PHPVarTable", "PHPConstTable", "CompileOptionTable", "DirectiveTable", "ASPTable", "SSITable",
        "CSSTable", "CSSValTable", "JSTable", "JSPropTable", "JSMethodTable", "PerlFuncTable",
        "PerlVarTable", "PerlKeywordTable", "PerlAPITable", "VBSTypeTable", "VBSTable", "CurlTable",
        "VRMLTable"};
    return names;
}

int TableRowCount(const std::string& t)
{
    // The map is made anew at each call, so it reports the sizes of the tables as they are now.
    const std::map<std::string, int> counts = {
        {"HTMLTagTable", int(HTMLTagTable.size())}, {"WMLTagTable", int(WMLTagTable.size())},
        {"EventTable", int(EventTable.size())}, {"AttributeTable", int(AttributeTable.size())},
        {"AttrValueTable", int(AttrValueTable.size())}, {"PHPFunctionTable", int(PHPFunctionTable.size())},
        {"PHPVarTable", int(PHPVarTable.size())}, {"PHPConstTable", int(PHPConstTable.size())},
        {"CompileOptionTable", int(CompileOptionTable.size())}, {"DirectiveTable", int(DirectiveTable.size())},
        {"ASPTable", int(ASPTable.size())}, {"SSITable", int(SSITable.size())}, {"CSSTable", int(CSSTable.size())},
        {"CSSValTable", int(CSSValTable.size())}, {"JSTable", int(JSTable.size())},
        {"JSPropTable", int(JSPropTable.size())}, {"JSMethodTable", int(JSMethodTable.size())},
        {"PerlFuncTable", int(PerlFuncTable.size())}, {"PerlVarTable", int(PerlVarTable.size())},
        {"PerlKeywordTable", int(PerlKeywordTable.size())}, {"PerlAPITable", int(PerlAPITable.size())},
        {"VBSTypeTable", int(VBSTypeTable.size())}, {"VBSTable", int(VBSTable.size())},
        {"CurlTable", int(CurlTable.size())}, {"VRMLTable", int(VRMLTable.size())}};
    const auto it = counts.find(t);
    // The -1 keeps an unknown name apart from a table without rows, and makes a loop over the row
    // count run zero times.
    return it == counts.end() ? -1 : it->second;
}

RowView ViewRow(const std::string& t, int i)
{
    // Starts with exists false and empty maps, and is returned like that for an unknown table or a
    // bad row. Callers should check exists before reading a field.
    RowView v;
// Each use expands to an if block for one table: compare the name, check the range, bind r to the
// record, fill in the name, run the body, return. The table argument serves both as variable and,
// through #, as the string to compare, so the two cannot drift apart. A body must hold no comma
// outside parentheses, because braces do not stop the preprocessor from splitting arguments there.
#define ZKL_VIEW(TABLE, BODY)                 \
    if (t == #TABLE) {                        \
        if (!InRange(TABLE, i))               \
            return v;                         \
        const auto& r = TABLE[size_t(i)];     \
        v.exists = true;                      \
        v.texts["Name"] = r.Name;             \
        BODY;                                 \
        return v;                             \
    }
    // The keys repeat the field names of the record, and the spot checks look fields up by these
    // strings. A field left out of a body cannot be checked through the view, so a new record
    // field needs a line here. The map chosen matters too: texts for single strings, lists for
    // item lists, flags for booleans.
    ZKL_VIEW(HTMLTagTable, {
        v.texts["Category"] = r.Category;
        v.lists["Description"] = r.Description.Items();
        v.lists["Attributes"] = r.Attributes.Items();
        v.lists["Events"] = r.Events.Items();
        v.flags["NoCloseTag"] = r.NoCloseTag;
    })
    ZKL_VIEW(WMLTagTable, {
        v.lists["Syntax"] = r.Syntax.Items();
        v.lists["Description"] = r.Description.Items();
        v.lists["Attributes"] = r.Attributes.Items();
        v.flags["NoCloseTag"] = r.NoCloseTag;
    })
    ZKL_VIEW(EventTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(AttributeTable, {
        v.texts["Description"] = r.Description;
        v.lists["Values"] = r.Values.Items();
        v.flags["NoValue"] = r.NoValue;
    })
    ZKL_VIEW(AttrValueTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(PHPFunctionTable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
        v.texts["Category"] = r.Category;
    })
    ZKL_VIEW(PHPVarTable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
        v.texts["Category"] = r.Category;
    })
    ZKL_VIEW(PHPConstTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(CompileOptionTable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
    })
    ZKL_VIEW(DirectiveTable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
    })
    ZKL_VIEW(ASPTable, {
        v.texts["Category"] = r.Category;
        v.texts["Description"] = r.Description;
    })
    ZKL_VIEW(SSITable, {
        v.texts["Category"] = r.Category;
        v.texts["Description"] = r.Description;
    })
    ZKL_VIEW(CSSTable, {
        v.texts["Category"] = r.Category;
        v.texts["Description"] = r.Description;
        v.lists["Values"] = r.Values.Items();
    })
    ZKL_VIEW(CSSValTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(JSTable, {
        v.texts["Description"] = r.Description;
        v.lists["Properties"] = r.Properties.Items();
        v.lists["Methods"] = r.Methods.Items();
        v.lists["Events"] = r.Events.Items();
    })
    ZKL_VIEW(JSPropTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(JSMethodTable, {
        v.texts["Description"] = r.Description;
        v.texts["Syntax"] = r.Syntax;
    })
    ZKL_VIEW(PerlFuncTable, {
        v.texts["Syntax"] = r.Syntax;
        v.texts["Category"] = r.Category;
        v.lists["Description"] = r.Description.Items();
    })
    ZKL_VIEW(PerlVarTable, { v.lists["Description"] = r.Description.Items(); })
    ZKL_VIEW(PerlKeywordTable, { v.lists["Description"] = r.Description.Items(); })
    ZKL_VIEW(PerlAPITable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
    })
    ZKL_VIEW(VBSTypeTable, { v.texts["Description"] = r.Description; })
    ZKL_VIEW(VBSTable, {
        v.texts["Syntax"] = r.Syntax;
        v.lists["Description"] = r.Description.Items();
    })
    ZKL_VIEW(CurlTable, {
        v.texts["Category"] = r.Category;
        v.texts["Syntax"] = r.Syntax;
        v.texts["Description"] = r.Description;
    })
    ZKL_VIEW(VRMLTable, {
        v.texts["Category"] = r.Category;
        v.texts["VrmlType"] = r.VrmlType;
        v.lists["Fields"] = r.Fields.Items();
        v.lists["Description"] = r.Description.Items();
        v.texts["Syntax"] = r.Syntax;
    })
#undef ZKL_VIEW
    return v;
}

} // namespace zkl::test
