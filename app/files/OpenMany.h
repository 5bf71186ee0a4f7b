#pragma once
// Many documents opened in one go (a workset, the files named at start or
// chosen together in the Open dialog): what each open sets off for the
// whole window (menus refilled, the watch of files) is done once at the
// end; after a second a progress window shows, whose "&Отмена" stops the
// opening, the documents opened so far staying open. Keys typed meanwhile
// wait and go to the document in front at the end.
#include "core/LongWork.h"
#include "core/MenuRefill.h"
#include "platform/MessageBox.h"

#include <QElapsedTimer>
#include <QStringList>

namespace zkl {

class TfmZKLMain;

class TOpenMany {
public:
    TOpenMany(TfmZKLMain* main, qsizetype total);
    ~TOpenMany();
    TOpenMany(const TOpenMany&) = delete;
    TOpenMany& operator=(const TOpenMany&) = delete;
    // Before the `done`-th file: false once the user stopped the opening.
    bool Next(qsizetype done);
    bool Stopped() const { return work_.Stopped(); }
    // Said on the status line after a stop before the `done`-th file.
    void TellStopped(qsizetype done) const;

    // The progress window shows this long after the opening began.
    static void SetDelay(int ms);

private:
    TfmZKLMain* main_;
    qsizetype total_;
    TMenuRefill::THold menus_;
    TRunKeyHold held_;
    TLongWork work_;
    QElapsedTimer sinceStep_;
    bool wasOpeningMany_ = false;
    bool keptMaximizeOption_ = false;
};

// Opens each file in order with `CreateDocWindow`, the last in front;
// false when the user stopped it (the files opened so far stay open).
bool OpenDocuments(TfmZKLMain* main, const QStringList& files);

} // namespace zkl
