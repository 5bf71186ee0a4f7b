#pragma once
// Helpers shared by every test program.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"

namespace zkl::test {

// Path of a file under tests/data.
QString DataPath(const QString& relative);

// Points the program at `programDir` (ZKL_PROGRAM_DIR) and copies the
// carried schemes matching `patterns` into its schemes folder; false when
// a folder or a copy could not be made.
bool PlantCarriedSchemes(const QString& programDir, const QStringList& patterns = {QStringLiteral("*.hlr")});

// The bound of a hang guard: a sanitized build (-DZKL_SANITIZE=ON) runs
// several times slower, so its guards are wider by that much.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSanitizerSlowdown = 5;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
constexpr int HangGuardMs(int ms)
{
    return ms * kSanitizerSlowdown;
}

// The ceiling of a wait for what will come (the browser engine's load or
// script, another process, a window becoming active): a machine whose load
// is several times its cores, as a shared CI machine's, takes many times
// longer than an idle one, and a wait ends as soon as its condition holds.
inline constexpr int kLoadedWaitMs = 120000 * kSanitizerSlowdown;

// Runs the event loop (deleting what was let go) until `done` holds; false
// when `ms` pass first.
bool WaitFor(const std::function<bool()>& done, int ms = kLoadedWaitMs);

// While it lives, a read that blocks the test's thread for good ends the
// test program with `what` (a hang fails the test instead of stalling it).
class BlockedReadGuard {
public:
    explicit BlockedReadGuard(const char* what);
    ~BlockedReadGuard();
    BlockedReadGuard(const BlockedReadGuard&) = delete;
    BlockedReadGuard& operator=(const BlockedReadGuard&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread watch_;
};

// A FIFO named `name` in `dir` (nobody writes it: an open or a read of it
// waits for good); empty when it cannot be made.
QString MakeFifo(const QTemporaryDir& dir, const QString& name);

// Answers every message box shown through the seam while it lives and
// records what was asked, so a test can check texts and answers.
class MessageRecorder {
public:
    struct Shown {
        MsgKind kind;
        QString text;
        MsgButtons buttons;
        QString caption;
    };
    explicit MessageRecorder(MsgAnswer answer = MsgAnswer::Ok);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Answers to give, in order; when they run out, the default answer.
    void QueueAnswers(std::vector<MsgAnswer> answers);
    const std::vector<Shown>& shown() const { return shown_; }

private:
    MsgAnswer default_;
    std::vector<MsgAnswer> queue_;
    std::vector<Shown> shown_;
    MessageHook previous_;
};

} // namespace zkl::test
