/*
 * Translates date and time notations in both directions. PictureToFormat goes by runs of a letter,
 * since the length of the run decides the form, while FormatToPicture goes by '%' codes with an
 * optional '#'. Characters outside the codes of the notation being read are copied as they are.
 * The two notations use M and m the other way round: in a picture M is the month and m the minute,
 * in a format %m is the month and %M the minute.
 */
#include "services/preferences/DateTimePicture.h"

namespace pallix {

// The caller must pass a pos inside the text, because the character there is read before the loop
// checks the bound. For "yyyy" at pos 0 it returns 4 and leaves pos at 4.
int CountRepeats(std::string_view text, std::size_t& pos) {
    const char c = text[pos];
    int count = 0;
    while (pos < text.size() && text[pos] == c) {
        ++count;
        ++pos;
    }
    return count;
}

namespace {

// The format of a run of one picture letter; indices 0 run of 2, 1 of 3, 2 of 4, 3 other.
const char* RunFormat(char letter, int run) {
    // A run of 1 and a run of 5 or more share the last column, which holds the form without a
    // leading zero for the numeric fields.
    const int column = run == 2 ? 0 : run == 3 ? 1 : run == 4 ? 2 : 3;
    switch (letter) {
        case 'H':
            return column == 0 ? "%H" : "%#H";
        case 'h':
            return column == 0 ? "%I" : "%#I";
        case 'm':
            return column == 0 ? "%M" : "%#M";
        case 's':
            return column == 0 ? "%S" : "%#S";
        case 'M': {
            // "M" gives the plain month number, "MM" two digits, "MMM" the short name and "MMMM"
            // the full name.
            static const char* const m[] = {"%m", "%b", "%B", "%#m"};
            return m[column];
        }
        case 'd': {
            static const char* const d[] = {"%d", "%a", "%A", "%#d"};
            return d[column];
        }
        case 'y': {
            static const char* const y[] = {"%y", "%#y", "%Y", "%#y"};
            return y[column];
        }
        case 't':
            return "%p";
        default:
            return "";  // 'g', the era, has no format
    }
}

bool IsPictureLetter(char c) {
    switch (c) {
        case 'H':
        case 'M':
        case 'd':
        case 'g':
        case 'h':
        case 'm':
        case 's':
        case 't':
        case 'y':
            return true;
        default:
            return false;
    }
}

const char* PlainPicture(char c) {
    switch (c) {
        case 'A':
            return "dddd";
        case 'B':
            return "MMMM";
        case 'H':
            return "HH";
        case 'I':
            return "hh";
        case 'M':
            return "mm";
        case 'S':
            return "ss";
        case 'Y':
            return "yyyy";
        case 'a':
            return "ddd";
        case 'b':
            return "MMM";
        case 'd':
            return "dd";
        case 'm':
            return "MM";
        case 'p':
            return "tt";
        case 'y':
            return "yy";
        default:
            return "";
    }
}

// Codes without an unpadded form, such as the names %a and %B or the %p marker, give an empty
// string here and so vanish from the picture.
const char* FlaggedPicture(char c) {
    switch (c) {
        case 'H':
            return "H";
        case 'I':
            return "h";
        case 'M':
            return "m";
        case 'S':
            return "s";
        case 'Y':
        case 'y':
            return "y";
        case 'd':
            return "d";
        case 'm':
            return "M";
        default:
            return "";
    }
}

}  // namespace

std::string PictureToFormat(std::string_view picture) {
    std::string out;
    std::size_t pos = 0;
    while (pos < picture.size()) {
        const char c = picture[pos];
        if (!IsPictureLetter(c)) {
            out += c;
            ++pos;
            continue;
        }
        // CountRepeats moves pos past the run, so the loop advances here without a step of its
        // own.
        const int run = CountRepeats(picture, pos);
        out += RunFormat(c, run);
    }
    return out;
}

// "%#m/%#d/%Y" becomes "M/d/yyyy": the flagged codes give one letter each, %Y gives four, and the
// slashes are copied.
std::string FormatToPicture(std::string_view format) {
    std::string out;
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != '%') {
            out += format[pos++];
            continue;
        }
        // A '%' or "%#" that ends the text is dropped, and the check keeps the next read inside
        // the bounds.
        if (++pos >= format.size()) break;
        if (format[pos] == '#') {
            if (++pos >= format.size()) break;
            out += FlaggedPicture(format[pos++]);
        } else {
            out += PlainPicture(format[pos++]);
        }
    }
    return out;
}

}  // namespace pallix
