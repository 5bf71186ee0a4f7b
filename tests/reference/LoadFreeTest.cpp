// Building and releasing the reference tables: lists, order, flags, failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <QFontDatabase>

#include "reference/RefTables.h"

using namespace zkl;

namespace {

// Each test starts and ends with unbuilt tables and cleared counters, because the tables and the
// reftest counts are global and the tests compare exact totals.
class ReferenceBuild : public ::testing::Test {
protected:
    void SetUp() override { reftest::ResetAll(); }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, so the hook must go before
        // anything else could call it after the test has ended.
        reftest::SetBuilderHook({});
        reftest::ResetAll();
    }
};

// Rows of the tables whose records hold lists: one pump a row when the lists
// are created, and again when they are freed.
constexpr int kRowsWithLists = HTMLTagCount + WMLTagCount + AttributeCount + PHPFunctionCount + PHPVarCount +
                               CompileOptionCount + DirectiveCount + CSSCount + JSCount + PerlFuncCount +
                               PerlVarCount + PerlKeywordCount + PerlAPICount + VBSCount + VRMLCount;

// Samples the tables with list fields and the three shared lists, and stops at the first list that
// does not exist. It asks for existence, not content: a created list may be empty.
bool AllListsExist()
{
    for (const auto& r : HTMLTagTable)
        if (!r.Description.Exists() || !r.Attributes.Exists() || !r.Events.Exists())
            return false;
    for (const auto& r : WMLTagTable)
        if (!r.Syntax.Exists() || !r.Description.Exists() || !r.Attributes.Exists())
            return false;
    for (const auto& r : JSTable)
        if (!r.Properties.Exists() || !r.Methods.Exists() || !r.Events.Exists())
            return false;
    for (const auto& r : VRMLTable)
        if (!r.Fields.Exists() || !r.Description.Exists())
            return false;
    for (const auto& r : AttributeTable)
        if (!r.Values.Exists())
            return false;
    for (const auto& r : CSSTable)
        if (!r.Values.Exists())
            return false;
    for (const auto& r : PHPFunctionTable)
        if (!r.Description.Exists())
            return false;
    for (const auto& r : PerlFuncTable)
        if (!r.Description.Exists())
            return false;
    for (const auto& r : PerlAPITable)
        if (!r.Description.Exists())
            return false;
    return HTMLColorsList().Exists() && DigitValuesList().Exists() && FontNamesList().Exists();
}

} // namespace

TEST_F(ReferenceBuild, BuildCreatesEveryListAndRaisesReadyAtTheEnd)
{
    EXPECT_FALSE(ReferenceReady());
    // Starts true and is ANDed at each hook call, so the check after the build also fails if the
    // hook never ran. The other flag starts false for the same reason.
    bool readyDuringBuild = true;
    bool buildingDuringBuild = false;
    reftest::SetBuilderHook([&](const char*) {
        readyDuringBuild = readyDuringBuild && ReferenceReady();
        buildingDuringBuild = ReferenceBuilding();
    });
    LoadReferenceTables();
    EXPECT_FALSE(readyDuringBuild);
    EXPECT_TRUE(buildingDuringBuild);
    EXPECT_TRUE(ReferenceReady());
    EXPECT_FALSE(ReferenceBuilding());
    // Lists per row times rows, plus the three shared lists. HTML, WML and JS rows hold three
    // lists each (336 + 102 + 189), VRML rows two (710), the other eleven list tables one (2409):
    // 3746 + 3 = 3749.
    EXPECT_EQ(reftest::CreatedListCount(), 3749);
    EXPECT_EQ(reftest::PlacedTextCount(), 23067);
    EXPECT_EQ(reftest::PumpCount(), kRowsWithLists);
    EXPECT_TRUE(AllListsExist());

    FreeReferenceTables();
    EXPECT_FALSE(ReferenceReady());
    // The counter is not reset between build and release, so the release adds a second pump for
    // each row with lists: 2973 becomes 5946.
    EXPECT_EQ(reftest::PumpCount(), 2 * kRowsWithLists);
    EXPECT_FALSE(HTMLTagTable[0].Description.Exists());
    // Row 354 is the last of 355, which shows that the release reaches the end of the table.
    EXPECT_FALSE(VRMLTable[354].Fields.Exists());
    EXPECT_FALSE(HTMLColorsList().Exists());
    // Texts stay until the process ends.
    EXPECT_EQ(HTMLTagTable.size(), size_t(HTMLTagCount));
}

TEST_F(ReferenceBuild, BuildersRunInTheDesignedOrder)
{
    std::string order;
    // The hook gets each builder's name as it runs, so the joined string pins both the order and
    // the absence of repeats.
    reftest::SetBuilderHook([&](const char* name) { order += std::string(name) + ","; });
    LoadReferenceTables();
    EXPECT_EQ(order,
              "InitValueLists,InitHTMLTags,InitWMLTags,InitAttributes,InitAttrValues,InitEvents,"
              "InitPHPFunctions,InitPHPVars,InitPHPConsts,InitCompileOptions,InitDirectives,InitASP,"
              "InitSSI,InitCSS,InitCSSVals,InitJS,InitJSProps,InitJSMethods,InitPerlFuncs,InitPerlVars,"
              "InitPerlKeywords,InitPerlAPI,InitVBSTypes,InitVBS,InitCurl,InitVRML,");
}

TEST_F(ReferenceBuild, SecondBuildAppendsNothing)
{
#ifdef QT_NO_DEBUG
    LoadReferenceTables();
    const int lists = reftest::CreatedListCount();
    const int pumps = reftest::PumpCount();
    // Lists that were filled again would grow, so an unchanged length shows that the second call
    // appended nothing.
    const int face = AttributeTable[0].Values.Count();
    LoadReferenceTables();
    EXPECT_EQ(reftest::CreatedListCount(), lists);
    EXPECT_EQ(reftest::PumpCount(), pumps);
    EXPECT_EQ(AttributeTable[0].Values.Count(), face);
    EXPECT_TRUE(ReferenceReady());
#else
    GTEST_SKIP() << "a second build asserts in debug builds";
#endif
}

TEST_F(ReferenceBuild, FailureInOneBuilderLeavesLaterTablesEmptyAndReleaseClean)
{
    // The throw comes before InitCSS has placed anything, as the empty names below show.
    // Attributes are built earlier and stay; JS, curl and VRML come later and are never reached.
    reftest::SetBuilderHook([](const char* name) {
        if (std::string(name) == "InitCSS")
            throw std::runtime_error("out of memory");
    });
    EXPECT_THROW(LoadReferenceTables(), std::runtime_error);
    // The program goes on with what was built.
    EXPECT_TRUE(ReferenceReady());
    EXPECT_TRUE(AttributeTable[0].Values.Exists());
    for (const auto& r : CSSTable) {
        EXPECT_FALSE(r.Values.Exists());
        EXPECT_TRUE(r.Name.isEmpty());
    }
    for (const auto& r : JSTable)
        EXPECT_FALSE(r.Properties.Exists());
    for (const auto& r : VRMLTable) {
        EXPECT_TRUE(r.Name.isEmpty());
        EXPECT_FALSE(r.Fields.Exists());
    }
    EXPECT_TRUE(CurlTable[0].Name.isEmpty());
    EXPECT_EQ(CSSTable[0].Values.Count(), 0);  // a missing list reads as empty

    FreeReferenceTables();
    EXPECT_FALSE(ReferenceReady());
    EXPECT_FALSE(AttributeTable[0].Values.Exists());
    // Row 111 is the last HTML tag row, so the release after a failed build still covers the whole
    // table.
    EXPECT_FALSE(HTMLTagTable[111].Events.Exists());
}

TEST_F(ReferenceBuild, CloseDuringTheBuildWaitsForItsEnd)
{
    bool freedDuringBuild = false;
    reftest::SetBuilderHook([&](const char* name) {
        if (std::string(name) == "InitJS") {
            // InitCSS has already run when InitJS is reached, so the CSS lists exist here. Had the
            // release acted at once, they would be gone and the flag would turn true.
            FreeReferenceTables();  // as if a close arrived through pumped events
            freedDuringBuild = !CSSTable[0].Values.Exists();
        }
    });
    LoadReferenceTables();
    EXPECT_FALSE(freedDuringBuild);
    // The release ran once the build had ended.
    EXPECT_FALSE(ReferenceReady());
    EXPECT_FALSE(CSSTable[0].Values.Exists());
    EXPECT_FALSE(VRMLTable[0].Fields.Exists());
    FreeReferenceTables();  // a second release does nothing
}

TEST_F(ReferenceBuild, SharedValueLists)
{
    LoadReferenceTables();
    // The order matters as well as the content, since other tables copy these lists item by item
    // into their own values.
    EXPECT_EQ(HTMLColorsList().Items(),
              QStringList({"black", "maroon", "green", "olive", "navy", "purple", "teal", "gray", "silver", "red",
                           "lime", "yellow", "blue", "fuchsia", "aqua", "white"}));
    EXPECT_EQ(DigitValuesList().Items(), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(FontNamesList().Items(), QFontDatabase::families());
}
