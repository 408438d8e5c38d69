// Writing texts by control name: absent windows and controls take nothing, a control without a caption
// refuses, lists are completed from the built-in items and an impossible selection is skipped.
#include "core/config/settings_values.h"
#include "language/text_targets.h"
#include "platform/error/vb_error.h"
#include "platform/ui/list_box.h"
#include "tests/language/language_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshRunState>();
} // namespace

namespace sr::language::testing {
namespace {

class TextTargetsTest : public LanguageTest {};

TEST_F(TextTargetsTest, WritesByNameAndRefusesControlsWithoutACaption) {
    const config::Settings settings;
    TextTargets none(texts, nullptr, settings);
    EXPECT_NO_THROW(none.caption("lblL", "x"));
    EXPECT_NO_THROW(none.listItems("cmbLang", "a", "", 0));

    MainFixtureForm form({"lblR"});
    TextTargets t(texts, &form, settings);
    t.caption("lblL", "Links");
    t.caption("ckTab", "Tab 3", 3);
    t.caption("txtConDisp", "Offline");
    t.menuCaption("mnuCopy", "Kopieren");
    t.caption("notThere", "x"); // a control the window does not have yet
    t.menuCaption("mnuNotThere", "x");
    t.windowTitle("Window");
    EXPECT_EQ(form.textOf("lblL"), "Links");
    EXPECT_EQ(form.textOf("ckTab", 3), "Tab 3");
    EXPECT_EQ(form.textOf("txtConDisp"), "Offline");
    EXPECT_EQ(form.menuText("mnuCopy"), "Kopieren");
    EXPECT_EQ(form.Caption().toStdString(), "  Window");
    try {
        t.caption("lblR", "Rechts");
        FAIL() << "a plain widget took a caption";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_EQ(t.backColor("notThere"), std::nullopt);
    form.button("ckPlayStream")->setBackColor(0x00112233);
    EXPECT_EQ(t.backColor("ckPlayStream"), 0x00112233);
}

TEST_F(TextTargetsTest, ShortListsAreCompletedAndImpossibleSelectionsSkipped) {
    ui::Form form(QStringLiteral("frmSett"));
    auto* combo = form.add<ui::ComboBox>(QStringLiteral("cmbProcPrio"));
    auto* list = form.add<ui::ListBox>(QStringLiteral("lstItems"));
    const config::Settings settings;
    TextTargets t(texts, &form, settings);

    t.listItems("cmbProcPrio", "Haute,Normale", kBuiltinProcPrio, 4);
    ASSERT_EQ(combo->ListCount(), 5);
    EXPECT_EQ(combo->List(1).toStdString(), "Normale");
    EXPECT_EQ(combo->List(4).toStdString(), "Low");
    EXPECT_EQ(combo->ListIndex(), 4);

    t.listItems("lstItems", "a,b", "", 5);
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(reports(), 0);
}

} // namespace
} // namespace sr::language::testing
