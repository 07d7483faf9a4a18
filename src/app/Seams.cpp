/*
 * One shared Recorder; ScopedRecorder resets it on entry and exit, leaving recording off
 * afterwards.
 */
#include "app/Seams.h"

namespace seams {

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

ScopedRecorder::ScopedRecorder()
{
    recorder() = Recorder{};
    recorder().active = true;
}

ScopedRecorder::~ScopedRecorder()
{
    recorder() = Recorder{};
}

} // namespace seams
