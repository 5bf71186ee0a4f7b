#pragma once
// Builders and release routines of the reference tables, called in their
// fixed order by LoadReferenceTables and FreeReferenceTables (RefTables.cpp).
#include "reference/RefTables.h"

namespace zkl {

// Lets pending window events run once; the only pumping of the build and
// the release.
void PumpReferenceEvents();

// Counts the texts a builder places (text fields and list items, not the
// copies of the shared value lists).
void CountPlacedTexts(int n);

const TRefStrings& SharedHTMLColors();
const TRefStrings& SharedDigitValues();
const TRefStrings& SharedFontNames();

void InitValueLists();
void InitHTMLTags();
void InitWMLTags();
void InitAttributes();
void InitAttrValues();
void InitEvents();
void InitPHPFunctions();
void InitPHPVars();
void InitPHPConsts();
void InitCompileOptions();
void InitDirectives();
void InitASP();
void InitSSI();
void InitCSS();
void InitCSSVals();
void InitJS();
void InitJSProps();
void InitJSMethods();
void InitPerlFuncs();
void InitPerlFuncs1();
void InitPerlFuncs2();
void InitPerlVars();
void InitPerlKeywords();
void InitPerlAPI();
void InitVBSTypes();
void InitVBS();
void InitCurl();
void InitVRML();

void FreeValueLists();
void FreePHPFunctions();
void FreeHTMLTags();
void FreeWMLTags();
void FreePHPVars();
void FreeAttributes();
void FreeCompileOptions();
void FreeDirectives();
void FreeCSS();
void FreeJS();
void FreePerlFuncs();
void FreePerlVars();
void FreePerlKeywords();
void FreePerlAPI();
void FreeVBS();
void FreeVRML();

} // namespace zkl
