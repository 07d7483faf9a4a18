#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

// Replaceable points through which the program talks to the user and the desktop,
// so tests can answer notices and see what was shown without any window appearing.
namespace seams {

struct Recorder {
    bool active = false; // when set, nothing is shown and everything is recorded
    std::deque<int> noticeAnswers; // answers for the next OK/Cancel notices (1 OK, 2 Cancel); default 1
    QStringList notices; // texts of every notice shown
    QStringList errors; // texts of every error box shown
    QStringList openedUrls; // URLs handed to the desktop
    QStringList startedPrograms; // companion programs started, by base name
    QList<int> helpContexts; // help context numbers requested
    QStringList printJobs; // reports printed or previewed, drawn into memory instead
};

// The recorder in use; tests activate it through ScopedRecorder.
Recorder& recorder();

// Activates a fresh recorder for the lifetime of the object.
class ScopedRecorder {
public:
    ScopedRecorder();
    ~ScopedRecorder();
    ScopedRecorder(const ScopedRecorder&) = delete;
    ScopedRecorder& operator=(const ScopedRecorder&) = delete;
    Recorder* operator->() { return &recorder(); }
    void answerNextNotice(int answer) { recorder().noticeAnswers.push_back(answer); }
};

} // namespace seams
