#pragma once
// The module-wide texts that LnStrings fills for other subsystems, and the helpers that read items of a
// comma-separated language list. A list from the language file may be shorter than the built-in one (a
// translation with gaps): a missing item then comes from the built-in English list, never an error.
//
// Thread contract: user-interface thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sr::ui {
class Form;
}

namespace sr::language {

class MainTextState;

inline constexpr std::string_view kBuiltinDayNames = "Sun,Mon,Tue,Wed,Thu,Fri,Sat";
inline constexpr std::string_view kBuiltinMonthNames =
    "January,Febrary,March,April,May,June,July,August,September,October,November,December";
inline constexpr std::string_view kBuiltinMonthNamesShort = "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec";
inline constexpr std::string_view kBuiltinProcPrio = "High,Above normal,Normal,Below normal,Low";

// app/ builds the program's one and hands it to LnStrings and the window registrations; tests make their
// own. Each holds its built-in text until a fill replaces it with a non-empty text from the file. Lists are
// split on "," without trimming.
struct LanguageValues {
    std::string mDayNames{kBuiltinDayNames};               // Sunday first
    std::string mMonthNames{kBuiltinMonthNames};           // the date display when it is wide
    std::string mMonthNamesShort{kBuiltinMonthNamesShort}; // ... when it is narrow
    std::string sProcPrio{kBuiltinProcPrio};               // the five process-priority items
    std::string shlpln;                                    // suffix of the help file's name
    // The windows whose texts the table writes, and the fills of those that are not Forms, by name
    // (language/window_registry.h).
    std::map<std::string, std::function<ui::Form*()>, std::less<>> windows;
    std::map<std::string, std::function<void()>, std::less<>> fills;
    // What the main window's block reads of the program, set by the assembly that builds it
    // (mainTextState(), language/main_window_texts.h).
    MainTextState* mainText = nullptr;
};

// The items of `list` split on ",". An empty list gives no item.
std::vector<std::string> SplitList(std::string_view list);

// Item `index` (from 0) of `list`; when the list has no such item, the item of `builtinList`, and the
// empty text when neither has it.
std::string ListItem(std::string_view list, std::string_view builtinList, std::size_t index);

// The items of `list`, completed from `builtinList` up to its number of items.
std::vector<std::string> ListItemsAtLeast(std::string_view list, std::string_view builtinList);

// The date display's names: weekday 1 is Sunday, month 1 January; `wide` picks the long month names.
std::string DayName(const LanguageValues& values, int weekday);
std::string MonthName(const LanguageValues& values, int month, bool wide);

} // namespace sr::language
