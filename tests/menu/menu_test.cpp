// Menus and entries: the current entry, captions of every kind, rectangles, option lists
// and values or texts that a hand-edited configuration can bring.
#include "menu/menu.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "support/testutil.h"

namespace {

// A glyph table only: ME_Upd measures, it never draws.
Font fixed_font(int width, int height)
{
    Font font;
    // Zeroing first leaves `present` at 0 for codes outside 32 to 127, so those characters count
    // as having no glyph.
    memset(&font, 0, sizeof(font));
    font.height = height;
    font.first = 32;
    font.count = 96;
    for (int i = 0; i < 96; i++) {
        font.widths[i] = (signed char)width;
        // Widths and offsets are indexed from the first glyph, while `present` is indexed by
        // character code: 'A' (65) is glyph 33, at offset 99 when the width is 3.
        font.offsets[i] = i * width;
        font.present[32 + i] = 1;
    }
    return font;
}

// Consumes the entry: the caption is copied into a string before ME_Dst, so the caller must not
// touch the entry afterwards and checks any other field first.
std::string caption_of(MenuEntry* entry)
{
    Font font = fixed_font(3, 10);
    ME_Upd(entry, &font);
    std::string caption = entry->caption;
    ME_Dst(entry);
    return caption;
}

const char* const kDifficulties[] = {"Easy", "Normal", "Hard", "Brainstorm"};

}  // namespace

TEST(MenuModel, FirstSelectableEntryBecomesCurrent)
{
    Menu* menu = M_Crt();
    MenuEntry* sep1 = ME_Crt("");
    MenuEntry* sep2 = ME_Crt("");
    MenuEntry* action = ME_CrtAction("Quit", 1);
    MenuEntry* later = ME_CrtAction("Later", 2);
    // Both separators go in ahead of the actions, so `current` has to pass over them instead of
    // taking the first entry added.
    for (MenuEntry* e : {sep1, sep2, action, later})
        M_Add(menu, e);
    EXPECT_EQ(menu->current, action);
    EXPECT_EQ(action->fade, 0);
    EXPECT_EQ(sep1->fade, 255);
    EXPECT_EQ(sep2->fade, 255);
    EXPECT_EQ(later->fade, 255);
    EXPECT_EQ(menu->entries.count, 4);
    M_Dst(menu);  // entries go with it (the sanitizer checks for leaks)
}

TEST(MenuModel, CaptionsOfEveryKind)
{
    struct KeyCase {
        int key;
        const char* caption;
    };
    // Codes 33 to 126 appear as quoted characters and 282 to 293 as F1 to F12, so 289 gives F8.
    // The neighbours 127 and 294 sit just outside those ranges and fall back to the plain number.
    const KeyCase keys[] = {
        {97, "Up: 'a'"},  {33, "Up: '!'"},    {126, "Up: '~'"},  {289, "Up: F8"},
        {282, "Up: F1"},  {293, "Up: F12"},   {0, "Up: ???"},    {127, "Up: 127"},
        {32, "Up: Space"}, {273, "Up: Up"},   {274, "Up: Down"}, {275, "Up: Right"},
        {276, "Up: Left"}, {294, "Up: 294"},  {13, "Up: 13"},    {-5, "Up: -5"},
    };
    for (const KeyCase& c : keys) {
        int value = c.key;
        EXPECT_EQ(caption_of(ME_CrtKey("Up", &value)), c.caption) << c.key;
    }

    int volume = 6, sound = 1, difficulty = 1;
    // The caption puts a space between name and value, so a name that already ends in one shows
    // two; "Difficulty:" below has none and shows one.
    EXPECT_EQ(caption_of(ME_CrtRange("Volume: ", &volume, 1, 8)), "Volume:  6");
    EXPECT_EQ(caption_of(ME_CrtToggle("Sound: ", &sound, "Off", "On")), "Sound:  On");
    sound = 0;
    EXPECT_EQ(caption_of(ME_CrtToggle("Sound: ", &sound, "Off", "On")), "Sound:  Off");
    EXPECT_EQ(caption_of(ME_CrtSwitch("Difficulty:", &difficulty, kDifficulties, 4)),
              "Difficulty: Normal");

    char name[12] = "Ann";
    EXPECT_EQ(caption_of(ME_CrtEdit("Profile Name", name, 11)), "Profile Name: Ann");
    name[0] = 0;
    EXPECT_EQ(caption_of(ME_CrtEdit("Profile Name", name, 11)), "Profile Name: ");

    EXPECT_EQ(caption_of(ME_CrtSub("Options", nullptr)), "Options");
    EXPECT_EQ(caption_of(ME_CrtAction("Quit", 1)), "Quit");
}

TEST(MenuModel, CaptionRectangleIsCentredOnTheEntry)
{
    Font font = fixed_font(3, 10);
    MenuEntry* entry = ME_CrtAction("nineteen characters", 1);  // 19 x 3 = 57 pixels
    entry->x = 256;
    entry->y = 101;
    ME_Upd(entry, &font);
    EXPECT_EQ(entry->width, 57);
    EXPECT_EQ(entry->height, 10);
    // Half of 57 is taken as 28, giving 256 - 28 = 228; the top is 101 - 5 = 96.
    EXPECT_EQ(entry->left, 228);
    EXPECT_EQ(entry->top, 96);
    ME_Dst(entry);

    MenuEntry* separator = ME_Crt("");
    separator->x = 256;
    ME_Upd(separator, &font);
    EXPECT_STREQ(separator->caption, "");
    EXPECT_EQ(separator->width, 0);
    ME_Dst(separator);
}

TEST(MenuModel, SetOptsReplacesTheListAndChoosesTheFirst)
{
    int value = 1;
    const char* const two[] = {"Vandrel", "Ann"};
    const char* const three[] = {"Ann", "Bo", "Cy"};
    MenuEntry* entry = ME_CrtSwitch("Profile:", &value, two, 2);
    // 2 is outside the old list of two but inside the new one of three, so the 0 expected below
    // comes from ME_SetOpts choosing afresh, not from clamping.
    value = 2;  // as if a third profile had been chosen
    ME_SetOpts(entry, &value, three, 3);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(entry->min, 0);
    EXPECT_EQ(entry->max, 2);
    EXPECT_EQ(entry->options.count, 3);
    value = 2;
    EXPECT_EQ(caption_of(entry), "Profile: Cy");
}

TEST(MenuModel, OutOfRangeValuesAreBroughtIntoRangeWithoutReadingAMissingOption)
{
    struct Case {
        int type;  // ME_SWITCH or ME_RANGE
        int stored, fixed;
        const char* caption;
    };
    // A switch outside its options falls back to index 0 from either side, while a range goes to
    // its nearer bound: 12 becomes 8 and -40 becomes 1. Index 3 is the last valid option and must
    // stay.
    const Case cases[] = {
        {ME_SWITCH, 7, 0, "Difficulty: Easy"},  {ME_SWITCH, -1, 0, "Difficulty: Easy"},
        {ME_SWITCH, 3, 3, "Difficulty: Brainstorm"}, {ME_RANGE, 12, 8, "Volume:  8"},
        {ME_RANGE, 0, 1, "Volume:  1"},         {ME_RANGE, -40, 1, "Volume:  1"},
    };
    for (const Case& c : cases) {
        int value = c.stored;
        MenuEntry* entry = c.type == ME_SWITCH
                               ? ME_CrtSwitch("Difficulty:", &value, kDifficulties, 4)
                               : ME_CrtRange("Volume: ", &value, 1, 8);
        std::string caption;
        Captured out = capture([&] { caption = caption_of(entry); });
        EXPECT_EQ(caption, c.caption) << c.stored;
        // The correction is written back through the pointer, so the caller's variable changes
        // along with the caption.
        EXPECT_EQ(value, c.fixed) << c.stored;
        EXPECT_EQ(out.err, "") << c.stored;
    }
}

TEST(MenuModel, LongTextsAreCutAndTheCaptionHoldsNameAndOption)
{
    std::string long_name(40, 'N'), long_option(40, 'o');
    const char* const options[] = {long_option.c_str()};
    int value = 0;
    MenuEntry* entry = ME_CrtSwitch(long_name.c_str(), &value, options, 1);
    // These reads come before caption_of, which destroys the entry. The joined caption is 31 + 1 +
    // 31 = 63 characters, so its buffer has to hold more than a single name.
    EXPECT_EQ(std::string(entry->name), std::string(31, 'N'));
    EXPECT_EQ(std::string((const char*)dl_get(&entry->options, 0)), std::string(31, 'o'));
    EXPECT_EQ(caption_of(entry), std::string(31, 'N') + " " + std::string(31, 'o'));
}

TEST(MenuModel, NullOptionIsRefusedAndSkipped)
{
    const char* const options[] = {"Easy", nullptr, "Hard"};
    int value = 1;
    MenuEntry* entry = nullptr;
    Captured out = capture([&] { entry = ME_CrtSwitch("Difficulty:", &value, options, 3); });
    EXPECT_EQ(out.err, "ERR: dl_insert: item is NULL...\n");
    EXPECT_EQ(entry->options.count, 2);
    // The list closes up over the refused option: "Hard" moves from index 2 to 1, so the stored
    // value 1 now selects it.
    EXPECT_EQ(entry->max, 1);  // no index is left without its text
    EXPECT_EQ(caption_of(entry), "Difficulty: Hard");
}

TEST(MenuModel, EditTextWithoutTerminatorIsCutToItsLongestLength)
{
    char buffer[12];
    memset(buffer, 'A', sizeof(buffer));  // a hand-edited configuration: no NUL at all
    MenuEntry* entry = ME_CrtEdit("Profile Name", buffer, 11);
    EXPECT_EQ(entry->min, 11);
    // The cut is made in the caller's own buffer: the twelfth byte becomes the terminator and the
    // eleven before it stay.
    EXPECT_EQ(buffer[11], 0);
    EXPECT_EQ(caption_of(entry), "Profile Name: " + std::string(11, 'A'));
}
