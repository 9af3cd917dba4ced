// Menus and menu entries: making them, their captions and their rectangles.
#include "menu/menu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/text.h"
#include "graphics/font.h"

// Builds menus and their entries, and turns the settings the entries are bound to into lines of
// text with a place on the screen. The makers start from the zeroed separator of ME_Crt and
// overwrite the fields of their kind, so an entry is complete before M_Add looks at its type. An
// entry points at the caller's variable instead of copying it, and ME_Upd derives the caption from
// that variable each time, first pulling a switch or range value back into its limits. A menu owns
// its entries and an entry owns its option texts, while submenus and bound values are only
// borrowed.
Menu* M_Crt(void)
{
    Menu* menu = (Menu*)calloc(1, sizeof(Menu));
    if (!menu) {
        printf("M_Crt(): Ups... not enough memory to create a menu\n");
        exit(1);
    }
    dl_init(&menu->entries, DL_AUTODELETE, ME_Dst);
    menu->current = NULL;
    return menu;
}

void M_Add(Menu* menu, MenuEntry* entry)
{
    if (dl_insert(&menu->entries, menu->entries.count, entry) != 0)
        return;  // a null entry, refused with the list's message
    // The type must be final by now, since a plain ME_Crt entry counts as a separator. Leading
    // separators leave current null until the first selectable entry arrives, which gets fade 0 in
    // place of the 255 set by ME_Crt.
    if (!menu->current && entry->type != ME_SEPARATOR) {
        menu->current = entry;
        entry->fade = 0;
    }
}

MenuEntry* ME_Crt(const char* name)
{
    MenuEntry* entry = (MenuEntry*)calloc(1, sizeof(MenuEntry));
    if (!entry) {
        printf("ME_Crt: Ups... not enough memory to create menu entry...\n");
        exit(1);
    }
    text_copy(entry->name, sizeof(entry->name), name ? name : "");
    // The options are plain malloc buffers, so they need no destroy function.
    dl_init(&entry->options, DL_AUTODELETE | DL_NOCALLBACK, NULL);
    entry->type = ME_SEPARATOR;
    entry->fade = 255;
    return entry;
}

MenuEntry* ME_CrtSub(const char* name, Menu* submenu)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_SUBMENU;
    // Borrowed: ME_Dst leaves the submenu alone, so menus can point back at each other, as a
    // "Back" entry does.
    entry->submenu = submenu;
    return entry;
}

MenuEntry* ME_CrtAction(const char* name, int action)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_ACTION;
    entry->action = action;
    return entry;
}

// Appends a 32-byte copy of each text; a null text is refused by the list and skipped.
// max follows the options really held, so a refused text leaves no index without a text.
static void add_options(MenuEntry* entry, const char* const* texts, int count)
{
    for (int i = 0; i < count; i++) {
        char* copy = NULL;
        if (texts && texts[i]) {
            copy = (char*)malloc(ME_NAME_SIZE);
            if (!copy) {
                printf("ME_Crt: Ups... not enough memory to create menu entry...\n");
                exit(1);
            }
            text_copy(copy, ME_NAME_SIZE, texts[i]);
        }
        dl_insert(&entry->options, entry->options.count, copy);
    }
    entry->min = 0;
    // Four accepted texts give 0 to 3. With none, max is -1; ME_Fix then sets the value to 0 and
    // the caption is the name alone.
    entry->max = entry->options.count - 1;
    entry->step = 1;
}

MenuEntry* ME_CrtToggle(const char* name, int* value, const char* off, const char* on)
{
    // The order gives the meaning of *value: 0 shows off, 1 shows on. The array may live on the
    // stack because add_options copies the texts.
    const char* texts[2] = {off, on};
    return ME_CrtSwitch(name, value, texts, 2);
}

MenuEntry* ME_CrtSwitch(const char* name, int* value, const char* const* texts, int count)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_SWITCH;
    entry->value = value;
    add_options(entry, texts, count);
    return entry;
}

MenuEntry* ME_CrtRange(const char* name, int* value, int min, int max)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_RANGE;
    entry->value = value;
    entry->min = min;
    entry->max = max;
    entry->step = 1;
    return entry;
}

MenuEntry* ME_CrtKey(const char* name, int* value)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_KEY;
    entry->value = value;
    return entry;
}

// Length of an edit text; a buffer without a terminator in its first longest + 1 bytes
// (a hand-edited configuration) is cut there, so nothing reads past it.
static int edit_length(char* text, int longest)
{
    if (longest < 0)
        longest = 0;
    // The buffer must have longest + 1 bytes. With longest 11, at most 12 bytes are read; a result
    // of 12 means no terminator was found, so text[11] becomes 0 and the length is 11.
    int len = (int)strnlen(text, (size_t)longest + 1);
    if (len > longest) {
        text[longest] = 0;
        len = longest;
    }
    return len;
}

MenuEntry* ME_CrtEdit(const char* name, char* text, int longest)
{
    MenuEntry* entry = ME_Crt(name);
    entry->type = ME_EDIT;
    entry->value = text;
    entry->max = longest;
    // Counting here also cuts an unterminated buffer, before the first caption is built from it.
    entry->min = edit_length(text, longest);
    return entry;
}

void ME_SetOpts(MenuEntry* entry, int* value, const char* const* texts, int count)
{
    // add_options appends and takes max from the whole list, so the old texts have to go first.
    dl_clear(&entry->options);
    // value must not be null here, because it is written through below, unlike in ME_Fix and the
    // captions, which accept null.
    entry->value = value;
    add_options(entry, texts, count);
    *value = 0;
}

void ME_Fix(MenuEntry* entry)
{
    if (!entry->value)
        return;
    // For an edit entry this points at text, so it may be read as an int only inside the type
    // tests below.
    int* v = (int*)entry->value;
    if (entry->type == ME_SWITCH) {
        // A bad switch value falls back to the first option, not the nearest: 9 among four options
        // becomes 0. A range takes the nearest limit instead, so with 1 to 8, 12 becomes 8 and 0
        // becomes 1.
        if (*v < entry->min || *v > entry->max || *v >= entry->options.count)
            *v = entry->min;
    } else if (entry->type == ME_RANGE) {
        if (*v < entry->min)
            *v = entry->min;
        else if (*v > entry->max)
            *v = entry->max;
    }
}

// The key part of a key entry's caption.
static void key_caption(char* out, size_t size, const char* name, int k)
{
    // The numbers are SDL 1.2 key codes. 97 shows as 'a' and 284 as F3 (284 - 281); a code with no
    // case of its own, such as 127, is shown as a number.
    if (k >= 33 && k <= 126)
        snprintf(out, size, "%s: '%c'", name, k);
    else if (k == 0)
        snprintf(out, size, "%s: ???", name);
    else if (k == 32)
        snprintf(out, size, "%s: Space", name);
    else if (k == 273)
        snprintf(out, size, "%s: Up", name);
    else if (k == 274)
        snprintf(out, size, "%s: Down", name);
    else if (k == 275)
        snprintf(out, size, "%s: Right", name);
    else if (k == 276)
        snprintf(out, size, "%s: Left", name);
    else if (k >= 282 && k <= 293)
        snprintf(out, size, "%s: F%i", name, k - 281);
    else
        snprintf(out, size, "%s: %i", name, k);
}

static void build_caption(MenuEntry* entry)
{
    char* out = entry->caption;
    size_t size = sizeof(entry->caption);
    switch (entry->type) {
    case ME_SWITCH: {
        // This writes to the bound setting itself, and must come before the lookup so that the
        // index fits the options.
        ME_Fix(entry);
        const char* option = NULL;
        if (entry->value && entry->options.count > 0)
            option = (const char*)dl_get(&entry->options, *(int*)entry->value);
        if (option)
            snprintf(out, size, "%s %s", entry->name, option);
        else
            text_copy(out, size, entry->name);
        break;
    }
    case ME_RANGE:
        ME_Fix(entry);
        snprintf(out, size, "%s %i", entry->name, entry->value ? *(int*)entry->value : 0);
        break;
    case ME_KEY:
        key_caption(out, size, entry->name, entry->value ? *(int*)entry->value : 0);
        break;
    case ME_EDIT: {
        const char* text = "";
        if (entry->value) {
            // The text may have changed since the last caption, so its length is counted again to
            // keep min in step with it.
            entry->min = edit_length((char*)entry->value, entry->max);
            text = (const char*)entry->value;
        }
        snprintf(out, size, "%s: %s", entry->name, text);
        break;
    }
    default:
        text_copy(out, size, entry->name);
        break;
    }
}

void ME_Upd(MenuEntry* entry, const Font* font)
{
    // The caption comes first because the width is measured from it.
    build_caption(entry);
    entry->width = entry->caption[0] ? sfnt_text_width(font, entry->caption) : 0;
    entry->height = font->height;
    // Halves are whole numbers: a width of 101 around x = 320 gives left = 320 - 50 = 270.
    entry->left = entry->x - entry->width / 2;
    entry->top = entry->y - entry->height / 2;
}

void ME_Dst(void* item)
{
    MenuEntry* entry = (MenuEntry*)item;
    // The option texts go before the entry, which holds the list that leads to them.
    dl_clear(&entry->options);
    free(entry);
}

void M_Dst(void* item)
{
    Menu* menu = (Menu*)item;
    dl_clear(&menu->entries);
    free(menu);
}
