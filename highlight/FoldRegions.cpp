/*
 * Copies and compares trees of fold regions by recursion, one list of siblings per call, with an
 * empty list ending the descent.
 */
#include "highlight/FoldRegions.h"

namespace zkl {

TFoldRegions CloneFoldRegions(const TFoldRegions& regions, TFoldRegionItem* parent)
{
    TFoldRegions out;
    for (const auto& r : regions) {
        auto c = std::make_unique<TFoldRegionItem>();
        c->Type = r->Type;
        c->AddCloseKeyword = r->AddCloseKeyword;
        c->AllowNoSubFolds = r->AllowNoSubFolds;
        c->WholeWords = r->WholeWords;
        c->Open = r->Open;
        c->Close = r->Close;
        c->Parent = parent;
        // The children point back at the heap object, not at `c`, so their Parent stays valid when
        // the pointer moves into `out`.
        c->SubFoldRegions = CloneFoldRegions(r->SubFoldRegions, c.get());
        out.push_back(std::move(c));
    }
    return out;
}

bool SameFoldRegions(const TFoldRegions& a, const TFoldRegions& b)
{
    if (a.size() != b.size())
        return false;
    // Siblings are paired by index, so the same regions in another order differ; Parent is left
    // out, so a clone under another parent still matches.
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& x = *a[i];
        const auto& y = *b[i];
        if (x.Type != y.Type || x.AddCloseKeyword != y.AddCloseKeyword || x.AllowNoSubFolds != y.AllowNoSubFolds
            || x.WholeWords != y.WholeWords || x.Open != y.Open || x.Close != y.Close
            || !SameFoldRegions(x.SubFoldRegions, y.SubFoldRegions))
            return false;
    }
    return true;
}

} // namespace zkl
