#include "tests/support/TestEnv.h"

#include <QDir>

namespace zkl::test {

QString DataPath(const QString& relative)
{
    return QDir(QStringLiteral(ZKL_TEST_DATA_DIR)).filePath(relative);
}

MessageRecorder::MessageRecorder(MsgAnswer answer)
    : default_(answer)
{
    previous_ = SetMessageHook([this](MsgKind kind, const QString& text, MsgButtons buttons) {
        shown_.push_back({kind, text, buttons});
        if (!queue_.empty()) {
            MsgAnswer a = queue_.front();
            queue_.erase(queue_.begin());
            return a;
        }
        return default_;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHook(previous_);
}

void MessageRecorder::QueueAnswers(std::vector<MsgAnswer> answers)
{
    queue_ = std::move(answers);
}

} // namespace zkl::test
