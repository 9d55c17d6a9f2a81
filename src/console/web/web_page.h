// What the page gives the program (web_device.js). The functions that wait unwind the program's
// stack (Asyncify) and give the browser its turn until their event comes; keys typed meanwhile
// reach the device through orv_web_key, during that turn.
#pragma once

#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
// Built natively, for the device's own tests, which put a page of their own behind these
// functions.
#define EMSCRIPTEN_KEEPALIVE
#endif

extern "C" {
// Shows the 80 x 25 cells at `page` (character, attribute) and the cursor.
void orv_web_present(const uint8_t* page, int cursorX, int cursorY, int cursorVisible);
// Waits until the page has pushed a key.
void orv_web_wait_key();
// Gives the browser one turn: it paints and hands over the keys typed meanwhile.
void orv_web_yield();
void orv_web_sleep(int ms);
// The page's clock, in milliseconds.
double orv_web_now();
void orv_web_sound(int hz);
void orv_web_no_sound();
// The short beep of a full keyboard buffer, beside the speaker's tone.
void orv_web_click();
// The program has ended: the page says so and never wakes it again.
void orv_web_exit(int code);
}
