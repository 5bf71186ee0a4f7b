#pragma once
// Document windows coloured by the carried schemes, planted in a private
// program folder for the test's lifetime.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/document/DocumentWindow.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "platform/CodePage.h"
#include "tests/support/TestEnv.h"

namespace zkl::test {

class SchemeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(PlantCarriedSchemes(prog_.path()));
    }
    void TearDown() override
    {
        windows_.clear();
        ClearSharedSchemes();
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    // A window holding `text` (Windows-1251) in language `lang`.
    TfmEditor* Window(const QString& text, int lang)
    {
        windows_.push_back(std::make_unique<TfmEditor>(nullptr));
        TfmEditor* w = windows_.back().get();
        w->seEditor->LoadFromBytes(EncodeCp1251(text));
        w->SetLanguage(lang);
        return w;
    }

    QTemporaryDir prog_;
    std::vector<std::unique_ptr<TfmEditor>> windows_;
};

} // namespace zkl::test
