#pragma once
// The common dialogs: open and save file, and colour. The properties stay set between calls, as on the
// program's dialog control: Filter ("description|patterns|..."), FilterIndex, FileName (keeps the last
// choice), InitDir, DialogTitle, DefaultExt, Flags, CancelError (Cancel then raises error 32755 in the
// caller) and Color. Tests script the answers instead of showing anything. UI thread only.
#include "platform/ui/colour.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

namespace sr::ui {

inline constexpr int cdlOFNReadOnly = 0x1;
inline constexpr int cdlOFNOverwritePrompt = 0x2;
inline constexpr int cdlOFNHideReadOnly = 0x4;
inline constexpr int cdlOFNNoChangeDir = 0x8;
inline constexpr int cdlOFNAllowMultiselect = 0x200;
inline constexpr int cdlOFNPathMustExist = 0x800;
inline constexpr int cdlOFNFileMustExist = 0x1000;
inline constexpr int cdlOFNCreatePrompt = 0x2000;
inline constexpr int cdlOFNExplorer = 0x80000;
inline constexpr int cdlCCRGBInit = 0x1;
inline constexpr int cdlCCFullOpen = 0x2;
inline constexpr int cdlCancel = 32755;

// "Audio files|*.mp3;*.wav|All|*.*" -> {"Audio files (*.mp3 *.wav)", "All (*)"}; an odd last part is a
// description without patterns and is dropped.
QStringList qtFileFilters(const QString& filter);

class CommonDialog : public QObject {
public:
    explicit CommonDialog(QWidget* owner = nullptr);

    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    QString InitDir;
    QString DialogTitle;
    QString DefaultExt;
    int Flags = 0;
    bool CancelError = false;
    OleColor Color = 0;

    // The file name without its folder.
    QString FileTitle() const;

    // Each returns true when the user chose; Cancel returns false (or raises 32755 with CancelError).
    bool ShowOpen();
    bool ShowSave();
    bool ShowColor();

private:
    bool cancelled();
    QWidget* m_owner;
};

// Test seam: while scripted, a dialog shows nothing: it is recorded and takes the next queued answer (a file,
// a colour or Cancel); with nothing queued it is cancelled.
struct DialogCall {
    enum Kind { Open, Save, Color } kind;
    QString title, filter, initDir, fileName;
    int flags = 0;
    OleColor color = 0;
};

class DialogScript {
public:
    static void enable();
    static void disable();
    static bool enabled();
    static void pushFile(const QString& path);
    static void pushColor(OleColor colour);
    static void pushCancel();
    static const std::vector<DialogCall>& calls();
};

} // namespace sr::ui
