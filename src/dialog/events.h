// The general wait for any mix of a key, button events, the pointer in or
// out of two rectangles, a menu choice and a time-out, and the menu bar it
// tracks while one is installed. A drop-down opened during a wait belongs to
// that wait: whatever ends the wait closes it first and puts the screen back.
#pragma once
#include <array>
#include <cstdint>

struct ObjectNode;

constexpr int EV_KEYBOARD = 0x01, EV_BUTTON = 0x02, EV_RECT1 = 0x04, EV_RECT2 = 0x08,
              EV_MESSAGE = 0x10, EV_TIMER = 0x20;
constexpr int16_t MENU_CHOSEN = 10;

// Word 0 the message kind, word 3 the title, word 4 the chosen item.
using MessageBuffer = std::array<int16_t, 8>;

int wait_events(int events, int clicks, int mask, int state, int leave1, int x1, int y1, int w1,
                int h1, int leave2, int x2, int y2, int w2, int h2, MessageBuffer& message,
                int timer_low, int timer_high, int16_t* x, int16_t* y, int16_t* buttons,
                int16_t* shift, int16_t* key, int16_t* count);
int wait_menu(MessageBuffer& message);
int menu_show(ObjectNode* tree, int show);
int menu_highlight(ObjectNode* tree, int16_t index, int normal);
int menu_check(ObjectNode* tree, int16_t index, int on);
int menu_enable(ObjectNode* tree, int16_t index, int on);
