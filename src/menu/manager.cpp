// The menu manager: lays the menus out, draws them with fading highlights and turns
// keys, taps and pointer motion into changes of the bound settings or action codes.
#include "menu/manager.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "graphics/modal.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "shell/config.h"
#include "shell/video.h"

// Holds the state shared by the menu code below. MM_Crt fills it and has to run first, MM_Add
// appends menus and MM_Adj places their entries. Events come in through MM_Evt, which changes
// bound values, the current menu or the highlighted entry without drawing menus itself. M_Upd
// advances the fades, and M_Rfr then compares each entry with the look last drawn and repaints
// just the differences. MM_Dst releases everything.
MenuManager menu_manager;  // the title screen and its menus, program lifetime

static const int menu_align = SFNT_HCENTER + SFNT_VCENTER;  // (x, y) is a caption's centre

static void click(void)
{
    sound_play(menu_manager.click);
}

static MenuEntry* current_entry(void)
{
    // A missing menu and a menu without a highlighted entry both give null, so callers need one
    // test for the two cases.
    Menu* menu = menu_manager.current_menu;
    return menu ? menu->current : NULL;
}

void MM_Crt(int menu_x, int menu_y, SDL_Surface* title_image, SDL_Surface* logo, Font* font,
            Font* font_high)
{
    MenuManager* mm = &menu_manager;
    // Wipes the whole record, so menus added or allowed_keys set before this call would be lost.
    // The images and fonts passed in must not be null, and they belong to the manager from now on:
    // MM_Dst frees them.
    memset(mm, 0, sizeof(*mm));
    mm->title_image = title_image;
    mm->logo = logo;
    mm->font = font;
    mm->font_high = font_high;
    font->align = menu_align;
    font_high->align = menu_align;
    mm->menu_x = menu_x;
    mm->menu_y = menu_y;
    // Centres the logo across the title image: widths of 640 and 400 put it at x = 120.
    mm->logo_x = (title_image->w - logo->w) / 2;
    mm->logo_y = 50;
    // Fade units per millisecond. A highlight runs from 0 to 255, so it takes about 911 ms to
    // vanish.
    mm->fade_rate = 0.28f;
    dl_init(&mm->menus, DL_AUTODELETE, M_Dst);
    mm->current_menu = NULL;
    // The background is only ever copied whole: black in it must erase an entry too.
    SDL_SetColorKey(title_image, 0, 0);
    mm->click = sound_chunk_load("click.wav");
}

void MM_Add(Menu* menu)
{
    // The list was set up with DL_AUTODELETE and M_Dst, so the manager takes over the menu. The
    // first one added becomes the current menu, and its entries have no place until MM_Adj has
    // run.
    dl_insert(&menu_manager.menus, menu_manager.menus.count, menu);
    if (!menu_manager.current_menu)
        menu_manager.current_menu = menu;
}

void MM_Adj(void)
{
    int h = menu_manager.font->height;
    DynList* menus = &menu_manager.menus;
    for (DynNode* m = menus->head.next; m != &menus->tail; m = m->next) {
        Menu* menu = (Menu*)m->item;
        int n = menu->entries.count;
        int i = 0;
        for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next, i++) {
            MenuEntry* entry = (MenuEntry*)e->item;
            entry->x = menu_manager.menu_x;
            // Centres the block of lines on menu_y, and each y is the middle of its line. With h =
            // 20, three entries and menu_y = 240, the lines are at 220, 240 and 260. Separators
            // take up a line as well.
            entry->y = menu_manager.menu_y + i * h + h / 2 - (h * n) / 2;
        }
    }
}

static void forget_shown(Menu* menu);

void MM_Shw(int unused)
{
    (void)unused;
    MenuManager* mm = &menu_manager;
    // The screen takes the size of the title image, which is drawn at (0, 0). Screen and image
    // coordinates are therefore the same, and erase relies on that.
    sdl_setvideomode(mm->title_image->w, mm->title_image->h, 16, 0);
    ssur_dest(screen, 0, 0, mm->title_image->w, mm->title_image->h);
    ssur_source(mm->title_image, 0, 0);
    ssur_blit();
    ssur_dest(screen, mm->logo_x, mm->logo_y, mm->logo->w, mm->logo->h);
    ssur_source(mm->logo, 0, 0);
    ssur_blit();
    modal_show();
    Menu* menu = mm->current_menu;
    if (!menu || menu->entries.count == 0 || !menu->current) {
        fprintf(stderr, "MM_Shw(): Ups... no current or empty menu defined!\n");
        exit(1);
    }
    // The background covers whatever menu was on the screen.
    DynList* menus = &mm->menus;
    // A stale look would mislead M_Rfr: it would find an entry unchanged and skip it although the
    // background has just painted over it.
    for (DynNode* m = menus->head.next; m != &menus->tail; m = m->next)
        forget_shown((Menu*)m->item);
    // The current entry is drawn highlighted whatever its fade is. The 0 matters later, when it
    // loses the highlight and must fade from full strength.
    menu->current->fade = 0;
    M_Shw(menu);
    sdl_flush_rects();
}

// Puts the background back over a rectangle, queued when asked.
static void erase(int left, int top, int width, int height, bool queue)
{
    if (width <= 0 || height <= 0)
        return;
    // Only the title image is restored, not the logo, so entries have to stay clear of the logo's
    // area.
    ssur_dest(screen, left, top, width, height);
    ssur_source(menu_manager.title_image, left, top);
    ssur_blit();
    if (queue)
        sdl_add_rect(left, top, width, height);
}

void M_Hd(Menu* menu)
{
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next) {
        MenuEntry* entry = (MenuEntry*)e->item;
        // The rectangles are only queued, so the screen changes at the next flush. Clearing the
        // shown marks makes M_Rfr draw the menu again if it is asked to.
        erase(entry->left, entry->top, entry->width, entry->height, true);
        entry->shown.on = 0;
    }
    if (menu_manager.shown_menu == menu)
        menu_manager.shown_menu = NULL;
}

void M_Upd(Menu* menu, int ms)
{
    float rate = menu_manager.fade_rate;
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next) {
        MenuEntry* entry = (MenuEntry*)e->item;
        // The current entry keeps its fade of 0 for as long as it is highlighted, and an entry at
        // 255 has finished fading.
        if (entry == menu->current || entry->fade >= 255)
            continue;
        // With a rate of 0.28, a step of 100 ms adds 28. The cap at 255 gives a finished entry a
        // steady look, so M_Rfr stops repainting it.
        entry->fade += (float)ms * rate;
        if (entry->fade > 255)
            entry->fade = 255;
    }
}

// How the entry is to be drawn now (its caption and rectangle as ME_Upd left them).
static EntryLook look_of(const Menu* menu, const MenuEntry* entry)
{
    EntryLook look;
    memset(&look, 0, sizeof(look));
    // Separators and entries with an empty caption count as not drawn, and the rest of their look
    // stays zero.
    look.on = entry->type != ME_SEPARATOR && entry->caption[0];
    if (!look.on)
        return look;
    look.x = entry->x;
    look.y = entry->y;
    look.left = entry->left;
    look.top = entry->top;
    look.width = entry->width;
    look.height = entry->height;
    // The level is -1 for the highlighted entry, 0 to 254 while a highlight fades and 255 for
    // plain text. Cutting the fraction off means that a fade going from 100.2 to 100.8 causes no
    // repaint.
    look.level = entry == menu->current ? -1 : entry->fade < 255 ? (int)entry->fade : 255;
    memcpy(look.caption, entry->caption, sizeof(look.caption));
    return look;
}

static bool same_look(const EntryLook& a, const EntryLook& b)
{
    if (a.on != b.on)
        return false;
    // Two looks that are off are equal whatever else they hold. This is needed because
    // forget_shown clears only the mark and leaves the old values in place.
    return !a.on || (a.x == b.x && a.y == b.y && a.left == b.left && a.top == b.top &&
                     a.width == b.width && a.height == b.height && a.level == b.level &&
                     strcmp(a.caption, b.caption) == 0);
}

// Writes the caption as its look says and queues its rectangle.
static void draw_entry(MenuEntry* entry, const EntryLook& look)
{
    MenuManager* mm = &menu_manager;
    if (!look.on)
        return;
    if (look.level < 0) {
        sfnt_write(mm->font_high, screen, entry->x, entry->y, entry->caption, 0);
    } else {
        // A fading entry is written twice: the plain caption first, then the highlighted one over
        // it at the current level. At level 0 the second call is the same as for a full highlight,
        // so the fade starts without a jump.
        sfnt_write(mm->font, screen, entry->x, entry->y, entry->caption, 0);
        if (look.level < 255)
            sfnt_write(mm->font_high, screen, entry->x, entry->y, entry->caption, look.level);
    }
    sdl_add_rect(entry->left, entry->top, entry->width, entry->height);
}

static void forget_shown(Menu* menu)
{
    // Changes the records only and touches no pixels, so the caller must have erased or covered
    // the entries itself.
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next)
        ((MenuEntry*)e->item)->shown.on = 0;
    if (menu_manager.shown_menu == menu)
        menu_manager.shown_menu = NULL;
}

void M_Shw(Menu* menu)
{
    MenuManager* mm = &menu_manager;
    // ME_Upd has to run before look_of, which copies the caption and rectangle it leaves. Nothing
    // is erased here, so the background must already be in place under the menu.
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next)
        ME_Upd((MenuEntry*)e->item, mm->font);
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next) {
        MenuEntry* entry = (MenuEntry*)e->item;
        entry->shown = look_of(menu, entry);
        draw_entry(entry, entry->shown);
    }
    mm->shown_menu = menu;
}

void M_Rfr(Menu* menu)
{
    MenuManager* mm = &menu_manager;
    if (mm->shown_menu && mm->shown_menu != menu) {
        // Another menu took its place: its entries go.
        Menu* old = mm->shown_menu;
        // The old menu is erased by the rectangles recorded when it was drawn, because its entries
        // may have changed since.
        for (DynNode* e = old->entries.head.next; e != &old->entries.tail; e = e->next) {
            MenuEntry* entry = (MenuEntry*)e->item;
            if (entry->shown.on)
                erase(entry->shown.left, entry->shown.top, entry->shown.width,
                      entry->shown.height, true);
        }
        forget_shown(old);
    }
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next)
        ME_Upd((MenuEntry*)e->item, mm->font);
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next) {
        MenuEntry* entry = (MenuEntry*)e->item;
        EntryLook now = look_of(menu, entry);
        if (same_look(entry->shown, now))
            continue;
        // Lines never overlap: erasing one leaves the others as they are. The drawing
        // queues the new rectangle; the old one only where it differs.
        const EntryLook& was = entry->shown;
        // If a caption grows and its rectangle gets wider, the old rectangle is erased and queued
        // on its own. In a plain fade step the rectangle stays the same and is queued once, by
        // draw_entry.
        bool moved = !now.on || was.left != now.left || was.top != now.top ||
                     was.width != now.width || was.height != now.height;
        if (was.on && moved)
            erase(was.left, was.top, was.width, was.height, true);
        // Needed even when only the level changed, since the new text would otherwise be written
        // over the previous fade step. It is not queued because draw_entry queues the same
        // rectangle.
        if (now.on)
            erase(now.left, now.top, now.width, now.height, false);
        draw_entry(entry, now);
        // Must come last: was refers to this same record, and its old rectangle is needed up to
        // here.
        entry->shown = now;
    }
    mm->shown_menu = menu;
}

// 1 when some key entry of some menu is bound to key k.
static int key_taken(int k)
{
    DynList* menus = &menu_manager.menus;
    // All menus are searched, so one key cannot be captured for two entries. The waiting entry
    // itself holds 0, which makes key code 0 count as taken, and it is never bound.
    for (DynNode* m = menus->head.next; m != &menus->tail; m = m->next) {
        DynList* entries = &((Menu*)m->item)->entries;
        for (DynNode* e = entries->head.next; e != &entries->tail; e = e->next) {
            MenuEntry* entry = (MenuEntry*)e->item;
            if (entry->type == ME_KEY && entry->value && *(int*)entry->value == k)
                return 1;
        }
    }
    return 0;
}

// A waiting key entry takes the first acceptable key that is released.
static void capture_key(MenuEntry* entry, const SDL_Event* event)
{
    // Only releases count. The release of the key that started the wait arrives here too, so
    // allowed_keys decides whether that key can be bound.
    if (event->type != SDL_KEYUP)
        return;
    int k = (int)event->key.keysym.sym;
    // The range test must come before the lookup in allowed_keys. MM_Crt zeroes that table, so no
    // key is accepted until it has been filled. A refused key leaves the entry waiting.
    if (k < 0 || k >= MM_KEY_COUNT || !menu_manager.allowed_keys[k])
        return;
    if (key_taken(k))
        return;
    *(int*)entry->value = k;
    if (entry->callback)
        entry->callback();
}

// Typing into the profile-name edit; no click.
static void edit_key(MenuEntry* entry, const SDL_keysym* key)
{
    // For an edit entry, min is the current length of the text and max the greatest length
    // allowed, not the limits of a number.
    char* text = (char*)entry->value;
    if (!text)
        return;
    if (key->sym == SDLK_BACKSPACE) {
        if (entry->min > 0) {
            entry->min--;
            text[entry->min] = 0;
        }
        return;
    }
    if (key->sym < 32 || key->sym > 127)
        return;
    // A key without a translation gives 0, which would end the text early.
    char c = (char)(key->unicode & 0xFF);
    if (c == 0 || entry->min >= entry->max)
        return;
    // With max 3 and "ab" in the buffer, min is 2: the new character goes to text[2] and the
    // terminator to text[3]. The buffer therefore needs max + 1 bytes.
    text[entry->min] = c;
    entry->min++;
    text[entry->min] = 0;
}

static int key_press(const SDL_keysym* key)
{
    // These keys steer the menu even on an edit entry, where MM_Act does nothing for Return, Left
    // and Right. Other keys reach the text only while an edit entry is current.
    switch (key->sym) {
    case SDLK_RETURN:
    case SDLK_RIGHT:
        return MM_Act(0);
    case SDLK_LEFT:
        return MM_Act(1);
    case SDLK_UP:
        return MM_Prv();
    case SDLK_DOWN:
        return MM_Nxt();
    default: {
        MenuEntry* entry = current_entry();
        if (entry && entry->type == ME_EDIT)
            edit_key(entry, key);
        return MM_NONE;
    }
    }
}

int MM_Evt(const SDL_Event* event)
{
    MenuEntry* entry = current_entry();
    // A bound value of 0 doubles as the mark of a waiting entry. Until a key is accepted every
    // event ends here, pointer motion included, so the highlight cannot move away in the meantime.
    if (entry && entry->type == ME_KEY && entry->value && *(int*)entry->value == 0) {
        capture_key(entry, event);
        return MM_NONE;
    }
    switch (event->type) {
    case SDL_KEYDOWN:
        return key_press(&event->key.keysym);
    case SDL_MOUSEMOTION:
        return MM_Pnt(event->motion.x, event->motion.y);
    case SDL_MOUSEBUTTONUP:
        // The click applies to the current entry, wherever the pointer is; the motion events
        // before it have normally moved the highlight there. Any button other than the left one
        // steps backwards.
        return MM_Act(event->button.button == SDL_BUTTON_LEFT ? 0 : 1);
    default:
        return MM_NONE;
    }
}

// Moves a switch or range one step, wrapping at both ends.
static void step_value(MenuEntry* entry, int direction)
{
    ME_Fix(entry);
    int* v = (int*)entry->value;
    // A step of zero or less counts as 1, which also keeps the remainder below from dividing by
    // zero.
    int step = entry->step > 0 ? entry->step : 1;
    if (direction == 1) {
        *v -= step;
        // Wraps to the highest value that can be reached from min in whole steps, not simply to
        // max. With 0 to 10 in steps of 3, going below 0 gives 10 - 1 = 9, and one step forward
        // from 9 gives 12, which wraps to 0.
        if (*v < entry->min)
            *v = entry->max - ((entry->max - entry->min) % step);
    } else {
        *v += step;
        if (*v > entry->max)
            *v = entry->min;
    }
}

int MM_Act(int direction)
{
    // The direction, 0 forwards and 1 backwards, matters only for switches and ranges. An action
    // code is returned only for ME_ACTION; the other types do their work here and give MM_NONE.
    MenuEntry* entry = current_entry();
    if (!entry)
        return MM_NONE;
    switch (entry->type) {
    case ME_SUBMENU:
        click();
        // The callback runs while the old menu is still current, and submenu is read only
        // afterwards, so a change the callback makes to it takes effect.
        if (entry->callback)
            entry->callback();
        if (entry->submenu)
            menu_manager.current_menu = entry->submenu;
        return MM_NONE;
    case ME_ACTION:
        click();
        if (entry->callback)
            entry->callback();
        return entry->action;
    case ME_SWITCH:
    case ME_RANGE:
        click();
        // The value is stepped before the callback runs, so the callback sees the new setting.
        if (entry->value)
            step_value(entry, direction);
        if (entry->callback)
            entry->callback();
        return MM_NONE;
    case ME_KEY:
        // Puts the entry into its waiting state, and MM_Evt sends the following events to
        // capture_key. The callback runs now with the value at 0 and again once a key is bound.
        if (entry->value)
            *(int*)entry->value = 0;
        if (entry->callback)
            entry->callback();
        return MM_NONE;
    default:
        return MM_NONE;
    }
}

// Highlights entry as the new current one of its menu.
static void make_current(Menu* menu, MenuEntry* entry)
{
    // The entry that was current needs no change: its fade is still 0, so the next M_Upd starts
    // fading it out.
    menu->current = entry;
    entry->fade = 0;
}

// Walks from the current entry towards one end and highlights the nearest selectable entry.
static int move_highlight(int towards_end)
{
    click();
    Menu* menu = menu_manager.current_menu;
    if (!menu || !menu->current)
        return MM_NONE;
    DynNode* node = DL_GetE(&menu->entries, menu->current);
    if (!node)
        return MM_NONE;
    // The list's end nodes carry no item, so the walk stops there and does not wrap round. If only
    // separators lie ahead, the highlight stays where it is.
    for (node = towards_end ? node->next : node->prev; node && node->item;
         node = towards_end ? node->next : node->prev) {
        MenuEntry* entry = (MenuEntry*)node->item;
        if (entry->type != ME_SEPARATOR) {
            make_current(menu, entry);
            break;
        }
    }
    return MM_NONE;
}

int MM_Prv(void)
{
    return move_highlight(0);
}

int MM_Nxt(void)
{
    return move_highlight(1);
}

int MM_Pnt(int x, int y)
{
    Menu* menu = menu_manager.current_menu;
    if (!menu)
        return MM_NONE;
    for (DynNode* e = menu->entries.head.next; e != &menu->entries.tail; e = e->next) {
        MenuEntry* entry = (MenuEntry*)e->item;
        if (entry->type == ME_SEPARATOR)
            continue;
        // The right and bottom edges lie outside: left 100 and width 50 cover x from 100 to 149.
        // The rectangle is the one ME_Upd last left in the entry.
        if (x < entry->left || x >= entry->left + entry->width || y < entry->top ||
            y >= entry->top + entry->height)
            continue;
        // Motion events keep coming while the pointer stays on one line, so the sound is played
        // only when the highlight changes.
        if (entry != menu->current)
            click();
        make_current(menu, entry);
        break;
    }
    return MM_NONE;
}

void MM_Dst(void)
{
    MenuManager* mm = &menu_manager;
    if (mm->title_image)
        SDL_FreeSurface(mm->title_image);
    if (mm->logo)
        SDL_FreeSurface(mm->logo);
    sfnt_free(mm->font);
    sfnt_free(mm->font_high);
    // The link is null as long as MM_Crt has not set the list up, and an unprepared list must not
    // be cleared. Clearing destroys each menu through M_Dst.
    if (mm->menus.head.next)
        dl_clear(&mm->menus);
    if (mm->click)
        sound_chunk_free(mm->click);
    // Leaves no pointers to the freed images, fonts and sound behind and returns the record to its
    // state before MM_Crt.
    memset(mm, 0, sizeof(*mm));
}
