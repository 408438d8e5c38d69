/*
 * Splits comma-separated language lists and fills their gaps from built-in ones. ListItem and
 * ListItemsAtLeast both rely on SplitList, and the day and month names come through ListItem. The
 * functions keep no state.
 */
#include "language/language_values.h"

namespace sr::language {

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> items;
    // Without this return the loop would give one empty item, and ListItem would return it for
    // index 0 instead of the built-in one.
    if (list.empty())
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        items.emplace_back(
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

std::string ListItem(std::string_view list, std::string_view builtinList, std::size_t index) {
    std::vector<std::string> items = SplitList(list);
    if (index < items.size())
        return std::move(items[index]);
    items = SplitList(builtinList);
    return index < items.size() ? std::move(items[index]) : std::string();
}

std::vector<std::string> ListItemsAtLeast(std::string_view list, std::string_view builtinList) {
    std::vector<std::string> items = SplitList(list);
    const std::vector<std::string> builtin = SplitList(builtinList);
    // A list of A,B against five built-in items gives A, B and built-in items 2 to 4; a longer
    // list keeps its extra items.
    for (std::size_t i = items.size(); i < builtin.size(); ++i)
        items.push_back(builtin[i]);
    return items;
}

std::string DayName(const LanguageValues& values, int weekday) {
    if (weekday < 1)
        return {};
    // Weekday 7 is index 6, Sat in the built-in list.
    return ListItem(values.mDayNames, kBuiltinDayNames, static_cast<std::size_t>(weekday - 1));
}

std::string MonthName(const LanguageValues& v, int month, bool wide) {
    if (month < 1)
        return {};
    return wide ? ListItem(v.mMonthNames, kBuiltinMonthNames, static_cast<std::size_t>(month - 1))
                : ListItem(v.mMonthNamesShort, kBuiltinMonthNamesShort, static_cast<std::size_t>(month - 1));
}

} // namespace sr::language
