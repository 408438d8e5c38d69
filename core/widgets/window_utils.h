#pragma once
// Helpers on list and combo boxes, numeric text boxes and windows, the process priority and the wait
// that keeps the window alive.
//
// Thread contract: user-interface thread only.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <cstdint>
#include <string>

namespace sr {

// Exact (case-sensitive) comparisons of entry texts.
bool in_combo(const QComboBox& combo, const std::string& value);
std::int16_t GetCmbIndex(const QComboBox& combo, const std::string& text);
void SelectListItem(QComboBox& combo, const std::string& text);
void SelectListItem(QListWidget& list, const std::string& text);

// Flag 1 keeps the window above all others and returns non-zero; any other flag makes it an ordinary
// window and returns 0. Position and size stay.
std::int32_t SetTopMostWindow(QWidget* window, std::uint8_t flag);

void SelectAllText(QLineEdit& box);
// The key's character code when mode is 1 and it is a decimal digit, else 0.
std::int16_t DigitKeyPress(QLineEdit* box, std::int16_t keyAscii, std::int16_t mode);
// Sets the key code to 0 unless it is a main-row digit key (mode 1).
void DigitKeyDown(QLineEdit* box, std::int16_t& keyCode, std::int16_t mode);

// The setting ProcPriority: 32 normal, 64 idle, 128 high, 16384 below normal, -32768 above normal.
void SetProcessPriority(std::int32_t priority);

// Returns after at least `milliseconds`, handling window events all the while (timers and input keep
// running). 0 returns at once without handling events.
void hb_sleep(std::int32_t milliseconds);

} // namespace sr
