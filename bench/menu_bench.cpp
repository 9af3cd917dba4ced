// One pass of the menu loop without its wait: at most one event, the fades, the drawing,
// the flush. Left alone and with the pointer moving across the entries; drawn by changes
// (argument 0) or whole, every entry erased and drawn (argument 1).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "bench.h"
#include "base/dynlist.h"
#include "menu/manager.h"
#include "menu/menu.h"
#include "menu/tree.h"
#include "shell/video.h"

namespace {

enum { PASS_MS = 5 };

void show_menu()
{
    static bool built = false;
    bench_start();
    if (!built) {
        built = true;
        menu_build();
    }
    MM_Shw(1);
}

int pass(bool whole)
{
    Menu* menu = menu_manager.current_menu;
    if (whole)
        M_Hd(menu);
    SDL_Event event;
    if (SDL_PollEvent(&event))
        MM_Evt(&event);
    M_Upd(menu_manager.current_menu, PASS_MS);
    if (whole)
        M_Shw(menu_manager.current_menu);
    else
        M_Rfr(menu_manager.current_menu);
    int rects = sdl_rect_count();
    sdl_flush_rects();
    return rects;
}

void BM_MenuPassIdle(benchmark::State& state)
{
    show_menu();
    bool whole = state.range(0) != 0;
    long rects = 0;
    for (auto _ : state)
        rects += pass(whole);
    state.counters["rects"] = benchmark::Counter((double)rects, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuPassIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The pointer sweeps up and down the column one pixel a pass, crossing every entry.
void BM_MenuPassPointerMoving(benchmark::State& state)
{
    show_menu();
    bool whole = state.range(0) != 0;
    Menu* menu = menu_manager.current_menu;
    int top = 1 << 30, bottom = 0;
    for (DynNode* n = menu->entries.head.next; n != &menu->entries.tail; n = n->next) {
        const MenuEntry* e = (const MenuEntry*)n->item;
        if (e->height > 0) {
            top = e->top < top ? e->top : top;
            bottom = e->top + e->height > bottom ? e->top + e->height : bottom;
        }
    }
    int y = top, step = 1;
    long rects = 0;
    for (auto _ : state) {
        SDL_Event e = {};
        e.type = e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = (Uint16)menu_manager.menu_x;
        e.motion.y = (Uint16)y;
        SDL_PushEvent(&e);
        rects += pass(whole);
        if (y + step < top || y + step >= bottom)
            step = -step;
        y += step;
    }
    state.counters["rects"] = benchmark::Counter((double)rects, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuPassPointerMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
