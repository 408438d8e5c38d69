/*
 * Gives the message box a callback that turns a button's result code into its caption. The code's
 * position in the first array picks the key and the English text in the other two. LangText runs
 * inside the callback, so a caption is looked up when it is asked for.
 */
#include "language/message_box_texts.h"

#include "language/lang_text.h"
#include "platform/ui/message_box.h"

#include <iterator>

namespace sr::language {
namespace {

// Position ties the three arrays together: vbRetry, "MsgBoxRetry" and "Retry" are all at 3. The
// static_assert compares lengths only, so an entry must be added at the same place in each.
constexpr int kResults[] = {ui::vbOK,     ui::vbCancel, ui::vbAbort, ui::vbRetry,
                            ui::vbIgnore, ui::vbYes,    ui::vbNo};
constexpr const char* kButtonKeys[] = {"MsgBoxOK",     "MsgBoxCancel", "MsgBoxAbort", "MsgBoxRetry",
                                       "MsgBoxIgnore", "MsgBoxYes",    "MsgBoxNo"};
constexpr const char* kButtonEnglish[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
static_assert(std::size(kResults) == std::size(kButtonKeys) &&
              std::size(kResults) == std::size(kButtonEnglish));

} // namespace

void InstallMessageBoxTexts() {
    ui::setMsgBoxButtonTexts([](int result) {
        for (std::size_t k = 0; k < std::size(kResults); ++k)
            if (kResults[k] == result)
                return QString::fromStdString(LangText(kButtonKeys[k], kButtonEnglish[k]));
        // A code outside the table gives a null string.
        return QString();
    });
}

} // namespace sr::language
