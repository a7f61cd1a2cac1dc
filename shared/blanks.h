// The blanks of the programs' texts: space, tab, LF, VT, FF and CR. The
// command line is split at them; the INI engine drops them around section
// names, keys and values (its lines hold no CR or LF, as it splits the
// text at those first).
#pragma once

inline bool IsBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
