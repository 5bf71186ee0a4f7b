#pragma once
// The reference tables, built once for the whole test program (the build
// takes a moment and nothing here changes them for good).
#include <gtest/gtest.h>

#include "reference/RefPump.h"
#include "reference/RefTables.h"

namespace zkl::test {

inline void EnsureReferenceBuilt()
{
    if (!ReferenceReady()) {
        reftest::ResetAll();
        LoadReferenceTables();
    }
}

class RefUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureReferenceBuilt(); }
    void TearDown() override
    {
        reftest::SetRefPumpHook({});
        reftest::SetRefPumpInterval(20);
    }
};

} // namespace zkl::test
