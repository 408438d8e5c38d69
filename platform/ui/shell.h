#pragma once
// Opening URLs and documents in the desktop's own programs, and starting a program without waiting. Programs
// get an argument vector, never a shell command line, so names with quotes, "$" or ";" stay names.
// Tests switch on the recorder: nothing is opened or started, every request is kept for inspection.
#include <QString>
#include <QStringList>
#include <vector>

namespace sr::ui {

struct ShellRequest {
    enum Kind { Url, Document, Program } kind;
    QString target;   // URL, file path or program path
    QStringList args; // program arguments
    bool minimised = false;
};

class Shell {
public:
    // Returns false when the desktop refused (or, recorded, always true).
    static bool OpenUrl(const QString& url);
    static bool OpenDocument(const QString& path);
    static bool StartProgram(const QString& program, const QStringList& args = {}, bool minimised = false,
                             const QString& workingDir = QString());
};

class ShellRecorder {
public:
    static void enable();
    static void disable();
    static bool enabled();
    static const std::vector<ShellRequest>& requests();
    static void clear();
};

} // namespace sr::ui
