#include "core/model/ParDes.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/controls/PuxCont.h"
#include "editor/panel/ParameterMenu.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/core/plugin/ExpectedParameterTexts.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Menus are inspected item by item without being shown.

struct MenuEntry
{
    int id;
    std::string text;
};

bool operator== (const MenuEntry& a, const MenuEntry& b) { return a.id == b.id && a.text == b.text; }

std::ostream& operator<< (std::ostream& out, const MenuEntry& entry)
{
    return out << entry.id << ":\"" << entry.text << "\"";
}

/** The menu's items; fails the test if any of them is not a plain enabled, unticked item. */
std::vector<MenuEntry> plainItemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        EXPECT_FALSE (item.isSeparator);
        EXPECT_FALSE (item.isSectionHeader);
        EXPECT_TRUE (item.subMenu == nullptr);
        entries.push_back ({ item.itemID, item.text.toStdString() });
    }

    return entries;
}

std::vector<MenuEntry> valueMenuItems (int displayCode, int maxValue)
{
    return plainItemsOf (ParameterMenu::buildValueMenu (displayCode, maxValue));
}

TEST (ParameterValueMenu, SequencerTriggerUpToKeyStep)
{
    const std::vector<MenuEntry> expected {
        { 1, "Normal" }, { 2, "No Reset" }, { 3, "No Gate" }, { 4, "No G/R" }, { 5, "Key Step" }
    };
    EXPECT_EQ (valueMenuItems (94, 4), expected);
}

TEST (ParameterValueMenu, GlideModeListsFourItems)
{
    const std::vector<MenuEntry> expected {
        { 1, "Fixed Rate" }, { 2, "Fixed Rate Auto" }, { 3, "Fixed Time" }, { 4, "Fixed Time Auto" }
    };
    EXPECT_EQ (valueMenuItems (11, 3), expected);
}

TEST (ParameterValueMenu, DestinationsListEveryValueWithIdValuePlusOne)
{
    const auto& destinations = ExpectedParameterTexts::modulationDestinations();
    const auto items = valueMenuItems (400, 47);
    ASSERT_EQ (items.size(), 48u);

    for (int value = 0; value <= 47; ++value)
        EXPECT_EQ (items[(size_t) value], (MenuEntry { value + 1, destinations[(size_t) value] }));
}

TEST (ParameterValueMenu, SequencerTwoDestinationsEndWithTheSlew)
{
    const auto items = valueMenuItems (4008, 48);
    ASSERT_EQ (items.size(), 49u);
    EXPECT_EQ (items.back(), (MenuEntry { 49, "Sequencer 1 Slew" }));
    EXPECT_EQ (items[47], (MenuEntry { 48, "Feedback Gain" }));
}

TEST (ParameterValueMenu, OutOfListValuesAreLeftOutAndTheOthersKeepTheirIds)
{
    // The modulation sources' range reaches 22 but the list ends at 20.
    const auto sources = valueMenuItems (65, 22);
    ASSERT_EQ (sources.size(), 21u);
    EXPECT_EQ (sources.front(), (MenuEntry { 1, "OFF" }));
    EXPECT_EQ (sources.back(), (MenuEntry { 21, "Noise" }));

    // The host can set the trigger past the panel's range; a larger maximum lists it too.
    const auto triggers = valueMenuItems (94, 9);
    ASSERT_EQ (triggers.size(), 6u);
    EXPECT_EQ (triggers.back(), (MenuEntry { 6, "Audio In" }));
}

TEST (ParameterValueMenu, EmptyTextsAreNotLeftOut)
{
    // Only the out-of-list text drops a value; a destination beyond its list stays as a blank item.
    const auto items = valueMenuItems (400, 48);
    ASSERT_EQ (items.size(), 49u);
    EXPECT_EQ (items.back(), (MenuEntry { 49, "" }));
}

TEST (ParameterValueMenu, StartsAtZeroAndFollowsTheValueTexts)
{
    const auto shapes = valueMenuItems (2, 103);
    ASSERT_EQ (shapes.size(), 104u);
    EXPECT_EQ (shapes.front(), (MenuEntry { 1, "OFF" }));
    EXPECT_EQ (shapes[4], (MenuEntry { 5, "PW 00" }));
    EXPECT_EQ (shapes.back(), (MenuEntry { 104, "PW 99" }));

    const auto tempo = valueMenuItems (444, 250);
    ASSERT_EQ (tempo.size(), 251u);
    EXPECT_EQ (tempo.front(), (MenuEntry { 1, "0 bpm" }));
}

TEST (ParameterValueMenu, SmallestRanges)
{
    EXPECT_EQ (valueMenuItems (113, 0), (std::vector<MenuEntry> { { 1, "NORMAL" } }));
    EXPECT_TRUE (valueMenuItems (113, -1).empty());
}

TEST (ParameterCategoryMenu, ListsTheTwentySixCategoriesWithIdsFromOne)
{
    const auto& categories = ExpectedParameterTexts::categories();
    const auto items = plainItemsOf (ParameterMenu::buildCategoryMenu());
    ASSERT_EQ (items.size(), 26u);

    for (int index = 0; index < 26; ++index)
        EXPECT_EQ (items[(size_t) index], (MenuEntry { index + 1, categories[(size_t) index] }));
}

//==============================================================================
// Shown menus. They need a display; the answer is given by keys sent to the menu window from a
// message that is already queued when the menu opens, and the choice arrives through the
// callback once the menu has closed.

class ParameterMenuShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "no display to show a menu on";

        XErrorGuard::install();
        target.setBounds (10, 10, 200, 18);
    }

    /** Queues key presses for whichever menu is modal when the message arrives. */
    static void pressKeysInMenu (std::vector<int> keyCodes)
    {
        juce::MessageManager::callAsync ([keyCodes]
        {
            auto* menuWindow = juce::Component::getCurrentlyModalComponent();

            if (menuWindow == nullptr)
                return;

            juce::Component::SafePointer<juce::Component> window (menuWindow);

            for (auto keyCode : keyCodes)
                if (window != nullptr)
                    window->keyPressed (juce::KeyPress (keyCode));
        });
    }

    static void dismissMenu()
    {
        juce::MessageManager::callAsync ([] { juce::PopupMenu::dismissAllActiveMenus(); });
    }

    /** A menu-style control for the display code and maximum. */
    PuxCont& valueBox (int displayCode, int maxValue)
    {
        box.setup (0, "", 10, 26, 200, 18, 0, maxValue, PuxCont::valueMenuStyle, displayCode);
        return box;
    }

    /** The value chosen from the control's menu, or -1 when none arrived once the menu closed. */
    int chooseValue (int displayCode, int maxValue)
    {
        int chosen = -1;
        ParDes::showValueMenu (valueBox (displayCode, maxValue), [&chosen] (int value) { chosen = value; });
        settle();
        return chosen;
    }

    /** The category chosen from the category menu, or -1 when none arrived. */
    int chooseCategory()
    {
        int chosen = -1;
        ParDes::showCategoryMenu (target, [&chosen] (int category) { chosen = category; });
        settle();
        return chosen;
    }

    /** Until the menu has closed and its callback had its turn. */
    static void settle()
    {
        pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        pumpMessagesFor (50);
    }

    juce::Component target;
    PuxCont box;
};

TEST_F (ParameterMenuShown, ChosenValueIsTheItemValueNotItsId)
{
    const auto down = juce::KeyPress::downKey;
    pressKeysInMenu ({ down, down, down, juce::KeyPress::returnKey });   // "No Gate"
    EXPECT_EQ (chooseValue (94, 4), 2);
}

TEST_F (ParameterMenuShown, FirstValueIsZero)
{
    pressKeysInMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey });
    EXPECT_EQ (chooseValue (11, 3), 0);
}

TEST_F (ParameterMenuShown, DismissedValueMenuChoosesNothing)
{
    dismissMenu();
    EXPECT_EQ (chooseValue (94, 4), -1);

    pressKeysInMenu ({ juce::KeyPress::escapeKey });
    EXPECT_EQ (chooseValue (400, 47), -1);
}

TEST_F (ParameterMenuShown, ChosenCategoryIsTheIndex)
{
    const auto up = juce::KeyPress::upKey;
    pressKeysInMenu ({ up, juce::KeyPress::returnKey });   // the last one: "Arpeggiator"
    EXPECT_EQ (chooseCategory(), 25);

    pressKeysInMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey });
    EXPECT_EQ (chooseCategory(), 0);
}

TEST_F (ParameterMenuShown, ShownMenusCarryTheMenuColours)
{
    std::vector<juce::uint32> backgrounds;

    const auto recordBackgroundAndClose = [&backgrounds]
    {
        juce::MessageManager::callAsync ([&backgrounds]
        {
            if (auto* menuWindow = juce::Component::getCurrentlyModalComponent())
            {
                backgrounds.push_back (menuWindow->findColour (juce::PopupMenu::backgroundColourId).getARGB());
                menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            }
        });
    };

    recordBackgroundAndClose();
    chooseValue (94, 4);
    recordBackgroundAndClose();
    chooseCategory();

    EXPECT_EQ (backgrounds, (std::vector<juce::uint32> { 0xff000000, 0xff000000 }));
}

TEST_F (ParameterMenuShown, DismissedCategoryMenuChoosesNothing)
{
    dismissMenu();
    EXPECT_EQ (chooseCategory(), -1);
}

TEST_F (ParameterMenuShown, ValueChosenAfterTheControlIsGoneIsDropped)
{
    auto control = std::make_unique<PuxCont>();
    control->setup (0, "", 10, 26, 200, 18, 0, 4, PuxCont::valueMenuStyle, 94);
    bool called = false;
    ParameterMenu::showValueMenu (*control, [&called] (int) { called = true; });
    control.reset();

    pressKeysInMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey });
    settle();
    EXPECT_FALSE (called);
}
} // namespace
