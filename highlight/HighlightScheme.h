#pragma once
// One compiled scheme of a language, shared by every document of that
// language: the highlighter, its fold scanner, the editor styles its looks
// were interned as, and the table of line states. A line's state is a
// small integer naming (highlighter range, open fold regions, open
// comment); 0 is the root with nothing open, the state of unstyled lines.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "highlight/CodeFolding.h"
#include "highlight/SynUniHighlighter.h"

namespace zkl {

class THighlightScheme : public QObject {
    Q_OBJECT
public:
    // Editor styles we may use: 0-31 and 40-255 (32-39 are the editor's own).
    static constexpr int kMaxStyles = 248;
    static int StyleNumber(int index) { return index < 32 ? index : index + 8; }

    explicit THighlightScheme(std::shared_ptr<TSynUniSyn> syn, QObject* parent = nullptr);
    ~THighlightScheme() override;

    TSynUniSyn& Syn() { return *syn_; }
    const std::shared_ptr<TSynUniSyn>& SynPtr() const { return syn_; }

    // Styles one line of Windows-1251 bytes starting in state `inState`:
    // `styles` receives the editor style of each byte (len entries).
    struct LineResult {
        int State = 0;
        int FoldLevel = 0; // editor fold level, header flag included
    };
    LineResult StyleLine(const unsigned char* data, int len, int inState, unsigned char* styles);
    // The highlighter's tokens of one line started in state `inState`, as
    // [from, to) byte spans in line order.
    std::vector<std::pair<int, int>> LineTokens(const unsigned char* data, int len, int inState);
    // The names of the ranges the byte before `at` stands in, innermost
    // first (the range of the line's start state for `at` 0).
    QStringList RangeNamesBefore(const unsigned char* data, int len, int inState, int at);
    // Where the raw-text element (a page's style or script) that position
    // `at` of the line stands in began: the index after its start tag's ">"
    // when that is on this line, -1 when it began on a line above, -2 when
    // `at` stands in none.
    int RawTextBegin(const unsigned char* data, int len, int inState, int at);
    // Whether a line that starts in state `state` starts inside such an
    // element.
    bool StateInRawText(int state) const
    {
        return state > 0 && size_t(state) < states_.size() && syn_->ExtraInRawText(states_[size_t(state)].Extra);
    }

    // The looks in use, by editor style number.
    int StyleCount() const { return int(looks_.size()); }
    const TSynAttributes& StyleLook(int index) const { return looks_[size_t(index)]; }
    // Editor style of the root range: the default of the page.
    int DefaultStyle() const { return StyleNumber(0); }
    // Bumped whenever the compiled form was rebuilt.
    int Generation() const { return generation_; }

    // Loads the scheme file again into the shared highlighter; documents
    // restyle from line 0. Throws ESynUniError and keeps the old scheme.
    void Reload(const QString& schemeFile);

signals:
    // The scheme was recompiled: styles and line states start anew.
    void reloaded();

private:
    void Recompile();
    // Puts the highlighter at the start of a line in state `inState`.
    void StartLine(const unsigned char* data, int len, int inState);
    int InternLook(const TSynAttributes& a);

    std::shared_ptr<TSynUniSyn> syn_;
    std::unique_ptr<TFoldScanner> fold_;
    std::vector<TSynAttributes> looks_;

    struct Key {
        int Range = 0;
        int Extra = 0; // the highlighter's taken close text and return range
        TFoldState Fold;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return (size_t(k.Range) * 1000003u) ^ (size_t(k.Extra) * 7919u) ^ std::hash<const void*>()(k.Fold.Stack) ^ (size_t(k.Fold.Comment + 1) << 20);
        }
    };
    std::vector<Key> states_;
    std::unordered_map<Key, int, KeyHash> stateIds_;
    int generation_ = 0;
};

// The shared scheme of a language code, loaded from the schemes folder on
// first use; none for code 0 or when the scheme file is missing or broken
// (then `error`, when given, receives the loader's message). A broken file
// is read again only after it has changed.
std::shared_ptr<THighlightScheme> SharedSchemeFor(int langCode, const QString& schemesDir, QString* error = nullptr);
// Reads and compiles the scheme of a language on a thread of its own, for
// a document that will soon want it (the start documents): the first
// SharedSchemeFor of that language takes it from there, waiting for it if
// need be. A scheme file that changed meanwhile is read again then.
void PreloadSharedScheme(int langCode, const QString& schemesDir);
// Waits for the schemes read ahead and lets go of those no document took.
void ReleasePreloadedSchemes();
// True the first time a scheme file is named here in this run: a scheme
// that cannot be read is reported once, not for every document.
bool FirstReportOfScheme(const QString& schemeFile);
// Forgets the shared schemes and what was reported (tests, or a change of
// schemes folder).
void ClearSharedSchemes();

} // namespace zkl
