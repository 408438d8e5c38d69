#pragma once
// The main window's private fonts and the stored face names that stand for Linux fonts. The icon font
// "SRN" and the display face "ROVEViz" are made at build time into the program's Fonts folder; "MS Sans
// Serif" and "Arial" stay the names the program stores and are drawn with DejaVu Sans or Liberation Sans.
// UI thread only.
#include <QString>
#include <string>

namespace sr::mainwindow {

inline const QString kIconFace = QStringLiteral("SRN");
inline const QString kDisplayFace = QStringLiteral("ROVEViz");

// Loads Fonts/SRN.ttf and Fonts/ROVEViz.ttf of the folder for this program only (once per file).
// True when both faces are available afterwards.
bool LoadPrivateFonts(const std::string& programFolder);
// Maps the stored face names to installed fonts (once).
void InstallFontSubstitutes();
bool IsStoredFaceWithSubstitute(const QString& face);

} // namespace sr::mainwindow
