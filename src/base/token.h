// Token reader of the level-set format: tokens end in ';' or '>' (or ')').
#pragma once

#include <stddef.h>
#include <stdio.h>

enum {
    PARSE_TAG = 1,    // '>' ends the token; the token is a tag
    PARSE_PAREN = 2,  // ')' ends the token
    PARSE_KEY = 4,    // ';' ends the token; the token is key=value;
};

// Line counter of the reader: the caller sets it to 1, every line feed read adds 1.
extern int parse_line;

// Reads one token into buffer (size bytes, always terminated, empty at end of file).
// A token longer than the buffer is still consumed to its terminator; its first
// bytes are kept, and its terminator stays its last byte. Called by the level parser.
void parser_read(FILE* file, char* buffer, size_t size, int flags);

// First non-blank byte of text (its address in *out), or 0 when there is none.
char parser_skip_blanks(const char* text, const char** out);

// 1 and the value (cut to size) when text holds '=', else 0.
int parser_get_value(const char* text, char* value, size_t size);

// 1 when text is the tag key (PARSE_TAG) or the key key with a value (PARSE_KEY).
int parser_check(const char* text, int flags, const char* key, char* value, size_t size);
