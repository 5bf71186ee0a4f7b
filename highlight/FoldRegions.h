#pragma once
// The fold-region block of a scheme (its CodeFolding element): the regions
// the editor may fold and the regions (strings, comments) inside which no
// fold keyword counts.
#include <memory>
#include <string>
#include <vector>

namespace zkl {

struct TFoldRegionItem;
using TFoldRegions = std::vector<std::unique_ptr<TFoldRegionItem>>;

struct TFoldRegionItem {
    int Type = 0;                 // 0 exact texts; otherwise ASCII case ignored
    bool AddCloseKeyword = false; // the closing line belongs to the fold
    bool AllowNoSubFolds = false; // inside it only its own sub-regions fold
    bool WholeWords = false;
    std::string Open, Close;      // Windows-1251 bytes
    TFoldRegionItem* Parent = nullptr;
    TFoldRegions SubFoldRegions;
};

enum class TSkipRegionKind { String = 0, MultiLineComment = 1, SingleLineComment = 2 };

struct TSkipRegionItem {
    TSkipRegionKind Kind = TSkipRegionKind::String;
    std::string Open, Close, Escape;
    bool operator==(const TSkipRegionItem&) const = default;
};
using TSkipRegions = std::vector<TSkipRegionItem>;

// Deep copy and comparison, for the designer and the tests.
TFoldRegions CloneFoldRegions(const TFoldRegions& regions, TFoldRegionItem* parent = nullptr);
bool SameFoldRegions(const TFoldRegions& a, const TFoldRegions& b);

} // namespace zkl
