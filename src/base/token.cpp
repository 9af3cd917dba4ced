// Token reader and the two token tests of the level-set parser.
#include "base/token.h"

#include <string.h>

int parse_line = 1;  // line of the byte read last, for the parser's messages

// Bytes up to 32 count as blanks, and so do 0x80..0xFF, read as signed bytes.
static int is_blank(char c)
{
    return (signed char)c <= 32;
}

void parser_read(FILE* file, char* buffer, size_t size, int flags)
{
    buffer[0] = 0;
    if (size < 2)
        return;
    size_t length = 0;  // bytes of the token so far, also those beyond the buffer
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n') {
            parse_line++;
            continue;
        }
        int ends = (c == ';' && (flags & PARSE_KEY)) || (c == '>' && (flags & PARSE_TAG)) ||
                   (c == ')' && (flags & PARSE_PAREN));
        size_t at = length < size - 1 ? length : size - 2;
        if (length < size - 1 || ends) {
            buffer[at] = (char)c;
            buffer[at + 1] = 0;
        }
        length++;
        if (ends)
            break;
        // A terminator that does not end this token starts it afresh.
        if (c == ';' || c == '>' || c == ')')
            length = 0;
    }
    if (length == 1)
        buffer[0] = 0;
}

char parser_skip_blanks(const char* text, const char** out)
{
    for (const char* p = text; *p; p++) {
        if (!is_blank(*p)) {
            *out = p;
            return *p;
        }
    }
    return 0;
}

int parser_get_value(const char* text, char* value, size_t size)
{
    const char* p = strchr(text, '=');
    if (!p)
        return 0;
    p++;
    while (*p && is_blank(*p))
        p++;
    size_t len = strlen(p);
    if (len > 0)
        len--;  // the terminating ';'
    if (size == 0)
        return 1;
    if (len > size - 1)
        len = size - 1;
    memcpy(value, p, len);
    value[len] = 0;
    return 1;
}

int parser_check(const char* text, int flags, const char* key, char* value, size_t size)
{
    if (!text[0])
        return 0;
    const char* start = NULL;
    if (flags & PARSE_KEY) {
        if (!parser_skip_blanks(text, &start))
            return 0;
        if (strncmp(start, key, strlen(key)) == 0 && value)
            return parser_get_value(text, value, size);
        return 0;
    }
    if (flags & PARSE_TAG) {
        if (!parser_skip_blanks(text, &start))
            return 0;
        return strncmp(start, key, strlen(key)) == 0;
    }
    return 0;
}
