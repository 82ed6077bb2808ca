#pragma once

namespace zarnel {

// What the user chose about existing evaluations during one capture period.
struct RecordingFlags {
    bool OverwriteAll = false;
    bool SkipAll = false;
    bool OverwriteAllAsked = false;
    bool SkipAllAsked = false;
    void clear() { *this = RecordingFlags(); }
};

} // namespace zarnel
