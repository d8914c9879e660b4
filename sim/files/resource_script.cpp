/*
 * Turns the text of a resource script into a ResourceScript: dialogs with their controls, icon and
 * bitmap files, and #define symbols. A Lexer cuts the text into tokens and keeps at most one in
 * reserve; a recursive descent Parser takes them and adds what it finds to one shared result. An
 * #include is parsed on the spot by a nested Parser that writes to the same result, so a name must
 * be defined above its first use. The first mistake throws an InputError and ends the reading.
 * Style names become plain bits here, and the lookups near the end return pointers into the
 * script's own lists.
 */
#include "sim/files/resource_script.h"

#include <fmt/format.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/base/text_util.h"

namespace sim {
namespace {

constexpr int kMaxIncludeDepth = 16;

// The platform's style names with their values: the headers a resource script takes
// them from are the platform's, and the stand-in has none.
struct NamedValue {
  const char* name;
  DWORD value;
};
// The table only works from name to value. Several names share a value, for example WS_GROUP and
// WS_MINIMIZEBOX are both 0x00020000, and what a low bit means depends on the window class, so a
// number cannot be turned back into one name.
constexpr NamedValue kStyleNames[] = {
    // window styles
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    // extended window styles
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"WS_EX_NOPARENTNOTIFY", 0x4},
    {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_ACCEPTFILES", 0x10},
    {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_TOOLWINDOW", 0x80},
    {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400},
    {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_STATICEDGE", 0x20000},
    {"WS_EX_APPWINDOW", 0x40000},
    // dialog styles
    {"DS_ABSALIGN", 0x1},
    {"DS_SYSMODAL", 0x2},
    {"DS_3DLOOK", 0x4},
    {"DS_FIXEDSYS", 0x8},
    {"DS_NOFAILCREATE", 0x10},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFOREGROUND", 0x200},
    {"DS_CONTROL", 0x400},
    {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"DS_SHELLFONT", 0x48},
    // buttons
    {"BS_PUSHBUTTON", 0x0},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},
    {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_OWNERDRAW", 0xB},
    {"BS_LEFTTEXT", 0x20},
    {"BS_RIGHTBUTTON", 0x20},
    {"BS_TEXT", 0x0},
    {"BS_ICON", 0x40},
    {"BS_BITMAP", 0x80},
    {"BS_LEFT", 0x100},
    {"BS_RIGHT", 0x200},
    {"BS_CENTER", 0x300},
    {"BS_TOP", 0x400},
    {"BS_BOTTOM", 0x800},
    {"BS_VCENTER", 0xC00},
    {"BS_PUSHLIKE", 0x1000},
    {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000},
    {"BS_FLAT", 0x8000},
    // edits
    {"ES_LEFT", 0x0},
    {"ES_CENTER", 0x1},
    {"ES_RIGHT", 0x2},
    {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10},
    {"ES_PASSWORD", 0x20},
    {"ES_AUTOVSCROLL", 0x40},
    {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100},
    {"ES_OEMCONVERT", 0x400},
    {"ES_READONLY", 0x800},
    {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    // statics
    {"SS_LEFT", 0x0},
    {"SS_CENTER", 0x1},
    {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5},
    {"SS_WHITERECT", 0x6},
    {"SS_BLACKFRAME", 0x7},
    {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9},
    {"SS_SIMPLE", 0xB},
    {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_BITMAP", 0xE},
    {"SS_ETCHEDHORZ", 0x10},
    {"SS_ETCHEDVERT", 0x11},
    {"SS_ETCHEDFRAME", 0x12},
    {"SS_NOPREFIX", 0x80},
    {"SS_NOTIFY", 0x100},
    {"SS_CENTERIMAGE", 0x200},
    {"SS_SUNKEN", 0x1000},
    // combo boxes
    {"CBS_SIMPLE", 0x1},
    {"CBS_DROPDOWN", 0x2},
    {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20},
    {"CBS_AUTOHSCROLL", 0x40},
    {"CBS_OEMCONVERT", 0x80},
    {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200},
    {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_DISABLENOSCROLL", 0x800},
    // list boxes
    {"LBS_NOTIFY", 0x1},
    {"LBS_SORT", 0x2},
    {"LBS_STANDARD", 0xA00003},
    // up-down controls
    {"UDS_WRAP", 0x1},
    {"UDS_SETBUDDYINT", 0x2},
    {"UDS_ALIGNRIGHT", 0x4},
    {"UDS_ALIGNLEFT", 0x8},
    {"UDS_AUTOBUDDY", 0x10},
    {"UDS_ARROWKEYS", 0x20},
    {"UDS_HORZ", 0x40},
    {"UDS_NOTHOUSANDS", 0x80},
    {"UDS_HOTTRACK", 0x100},
    // scroll bars
    {"SBS_HORZ", 0x0},
    {"SBS_VERT", 0x1},
};

// Memory flags of old scripts, accepted and without effect.
constexpr const char* kMemoryFlags[] = {"DISCARDABLE", "MOVEABLE", "PURE",   "IMPURE",   "PRELOAD",
                                        "LOADONCALL",  "FIXED",    "SHARED", "NONSHARED"};

// The match is exact, upper and lower case included, unlike the script's keywords. The optional
// result is needed because zero is a real value here: BS_PUSHBUTTON yields 0, while an unknown
// name yields nothing.
std::optional<DWORD> StyleValue(std::string_view name) {
  for (const NamedValue& s : kStyleNames) {
    if (name == s.name) return s.value;
  }
  return std::nullopt;
}

// ---- tokens -----------------------------------------------------------------------

struct Token {
  // End is the default kind, so a token that Scan returns untouched marks the end of the text, and
  // asking again gives End again.
  enum Kind { End, Ident, Number, String, Punct, Directive } kind = End;
  std::string text;  // identifier, string contents, punctuation, directive line
  long value = 0;    // number
  int line = 0;
};

// Splits text into tokens without copying the source: it keeps only a view, so the text must
// outlive the lexer. Two uses exist, one over a whole file and one over the value part of a
// #define, where firstLine makes error lines match the directive's own line.
class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file, int firstLine = 1)
      : text_(text), file_(file), line_(firstLine) {}

  // It never returns, which is why functions with a result can end in a call to it without a
  // return statement.
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw InputError(Diagnostic{file_, line, what});
  }

  // The reserved token is moved out and its slot emptied in one step; otherwise the same token
  // would be handed out twice.
  Token Next() {
    if (peeked_) return *std::exchange(peeked_, std::nullopt);
    return Scan();
  }
  // The reference points into the reserve slot, so it is dead after the following Next. Copy the
  // token if it is needed longer. A peeked directive has only been scanned; it takes effect when a
  // parser loop receives it through Next.
  const Token& Peek() {
    if (!peeked_) peeked_ = Scan();
    return *peeked_;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Characters that may be a newline have to go through here, since this is where the line count
  // and the start-of-line mark are kept. Code that has already ruled out a newline advances pos_
  // directly. The caller checks AtEnd first.
  char Get() {
    const char c = text_[pos_++];
    if (c == '\n') {
      ++line_;
      lineStart_ = true;
    }
    return c;
  }

  void SkipBlanksAndComments() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == '\n' || std::isspace(static_cast<unsigned char>(c))) {
        Get();
      } else if (text_.compare(pos_, 2, "//") == 0) {
        while (!AtEnd() && text_[pos_] != '\n') ++pos_;
      } else if (text_.compare(pos_, 2, "/*") == 0) {
        // The opening line is remembered because line_ moves on inside the comment, and an
        // unterminated one would otherwise be reported at the end of the text.
        const int begun = line_;
        pos_ += 2;
        while (!AtEnd() && text_.compare(pos_, 2, "*/") != 0) Get();
        if (AtEnd()) Fail(begun, "unterminated comment");
        pos_ += 2;
      } else {
        return;
      }
    }
  }

  // Picks the token's kind from its first character. The line is recorded after blanks and
  // comments are skipped, so it is the line on which the token itself begins.
  Token Scan() {
    SkipBlanksAndComments();
    Token t;
    t.line = line_;
    if (AtEnd()) return t;
    // A '#' starts a directive only as the first token of its line. Blanks and comments before it
    // do not count, as they leave the mark set. The mark is read and then cleared, so a '#'
    // further along the line ends up as an unexpected character.
    const bool firstOnLine = lineStart_;
    lineStart_ = false;
    const char c = text_[pos_];
    if (c == '#' && firstOnLine) return ScanDirective(t);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Token::Ident;
      while (!AtEnd() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
        t.text += text_[pos_++];
      }
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return ScanNumber(t);
    if (c == '"') return ScanString(t);
    if (std::string_view(",|(){}+-").find(c) != std::string_view::npos) {
      t.kind = Token::Punct;
      t.text = std::string(1, Get());
      return t;
    }
    // The unsigned cast matters: a plain char may be negative, which the character functions do
    // not accept, and the hexadecimal form would come out wrong as well.
    const unsigned char u = static_cast<unsigned char>(c);
    Fail(line_, std::isprint(u) ? fmt::format("unexpected character '{}'", c)
                                : fmt::format("unexpected byte 0x{:02X}", u));
  }

  // Takes the rest of the line as raw text, starting with the '#', and leaves the newline unread
  // so that the next scan counts it. A block comment after a #define value stays in the text and
  // is skipped later by the lexer that Define creates.
  Token ScanDirective(Token& t) {
    t.kind = Token::Directive;
    while (!AtEnd() && text_[pos_] != '\n') {
      // A comment ends the directive's text (a block comment may not span lines here).
      if (text_.compare(pos_, 2, "//") == 0) {
        while (!AtEnd() && text_[pos_] != '\n') ++pos_;
        break;
      }
      t.text += text_[pos_++];
    }
    return t;
  }

  // Reads a decimal or 0x number without a sign; a minus is a separate token. A leading zero does
  // not mean octal, so 010 is ten. A letter left over after the digits and suffixes, as in 12ab,
  // is an error rather than the start of a new token.
  Token ScanNumber(Token& t) {
    t.kind = Token::Number;
    std::string digits;
    int base = 10;
    if (text_.compare(pos_, 2, "0x") == 0 || text_.compare(pos_, 2, "0X") == 0) {
      base = 16;
      pos_ += 2;
    }
    while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
      // The loop accepts hexadecimal digits for both bases, so a decimal number has to stop at a
      // to f here. The check after the suffixes then rejects that letter.
      if (base == 10 && !std::isdigit(static_cast<unsigned char>(text_[pos_]))) break;
      digits += text_[pos_++];
    }
    // Type suffixes (L, U) mean nothing here.
    while (!AtEnd() &&
           (text_[pos_] == 'L' || text_[pos_] == 'l' || text_[pos_] == 'U' || text_[pos_] == 'u')) {
      ++pos_;
    }
    if (!AtEnd() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
      Fail(line_, fmt::format("bad number '{}{}'", digits, text_[pos_]));
    }
    // Ten digits always fit into 64 bits in either base, so stoull below cannot overflow and throw
    // its own exception. The 32-bit limit is tested afterwards: 4294967295 passes, while
    // 4294967296 also has ten digits but is refused.
    if (digits.empty() || digits.size() > 10) Fail(line_, "bad number");
    const unsigned long long v = std::stoull(digits, nullptr, base);
    if (v > 0xFFFFFFFFull) Fail(line_, fmt::format("number {} is past 32 bits", digits));
    // Where long has 32 bits, a value such as 0x80000000 turns negative here. Its bits are
    // unchanged, and Style casts back to DWORD, so WS_POPUP written as a number still sets the top
    // bit.
    t.value = static_cast<long>(v);
    return t;
  }

  // Collects the contents without the quotes. Bytes above 0x7F are copied as they are, although
  // outside a string they are normally refused. A string has to close on the line where it opens.
  Token ScanString(Token& t) {
    t.kind = Token::String;
    const int begun = line_;
    ++pos_;  // opening quote
    for (;;) {
      if (AtEnd() || text_[pos_] == '\n') Fail(begun, "unterminated string");
      const char c = text_[pos_++];
      if (c == '"') {
        // For example, "a ""b"" c" gives a "b" c. A quote followed by anything else closes the
        // string.
        if (!AtEnd() && text_[pos_] == '"') {  // "" is a quote inside the string
          t.text += '"';
          ++pos_;
          continue;
        }
        return t;
      }
      if (c == '\\' && !AtEnd()) {
        const char e = text_[pos_];
        // Only these five characters form an escape. Before any other one the backslash is kept,
        // so "icons\app.ico" stays as written, but a folder separator in front of n, r or t has to
        // be doubled.
        const std::string_view escapes = "nrt\\\"";
        if (escapes.find(e) != std::string_view::npos) {
          ++pos_;
          t.text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
          continue;
        }
      }
      t.text += c;
    }
  }

  std::string_view text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_;
  // True until the first token of a line is scanned. It starts as true because a directive may
  // stand on the very first line.
  bool lineStart_ = true;
  std::optional<Token> peeked_;
};

// Describes a token for an error message, cut to 40 characters so that a long string or directive
// does not flood it. Numbers appear in decimal whatever their form in the script: 0x10 is shown as
// '16'.
std::string Shown(const Token& t) {
  switch (t.kind) {
    case Token::End:
      return "the end of the file";
    case Token::Number:
      return fmt::format("'{}'", t.value);
    case Token::String:
      return fmt::format("\"{}\"", t.text.substr(0, 40));
    default:
      return fmt::format("'{}'", t.text.substr(0, 40));
  }
}

// Keywords match in any case. The kind is tested too, so a quoted "END" is text and does not close
// a dialog.
bool IsWord(const Token& t, std::string_view word) {
  return t.kind == Token::Ident && EqualsNoCase(t.text, word);
}
bool IsPunct(const Token& t, char c) { return t.kind == Token::Punct && t.text[0] == c; }

// Bits a style expression sets, and those it clears with NOT.
struct StyleBits {
  DWORD set = 0, cleared = 0;
  // Clearing comes last, so NOT beats both the defaults and the bits set. An EDITTEXT starts from
  // 0x50810000 (child, visible, border, tab stop); with ES_AUTOHSCROLL | NOT WS_BORDER it becomes
  // 0x50010080.
  DWORD Over(DWORD defaults) const { return (defaults | set) & ~cleared; }
};

// Defaults of a control statement: its window class and styles.
struct StatementDef {
  const char* keyword;
  const char* className;
  DWORD style;
  // False for statements that begin with the id. Control then skips the text and its comma, and
  // the control's text stays empty.
  bool hasText;
};
// These statements share one layout after the optional text: id, rectangle, then optional style
// and extended style. CONTROL has a different order and ICON may omit its size, so both have
// functions of their own. Control adds the child and visible bits to every style in this table.
constexpr StatementDef kStatements[] = {
    {"LTEXT", "Static", style::kGroup, true},
    {"CTEXT", "Static", style::kStaticCenter | style::kGroup, true},
    {"RTEXT", "Static", style::kStaticRight | style::kGroup, true},
    {"PUSHBUTTON", "Button", style::kPushButton | style::kTabStop, true},
    {"DEFPUSHBUTTON", "Button", style::kDefPushButton | style::kTabStop, true},
    {"CHECKBOX", "Button", style::kCheckBox | style::kTabStop, true},
    {"AUTOCHECKBOX", "Button", style::kAutoCheckBox | style::kTabStop, true},
    {"STATE3", "Button", style::k3State | style::kTabStop, true},
    {"AUTO3STATE", "Button", style::kAuto3State | style::kTabStop, true},
    {"RADIOBUTTON", "Button", style::kRadioButton, true},
    {"AUTORADIOBUTTON", "Button", style::kAutoRadioButton, true},
    {"GROUPBOX", "Button", style::kGroupBox, true},
    {"EDITTEXT", "Edit", style::kBorder | style::kTabStop, false},
    {"COMBOBOX", "ComboBox", 0x1 /* CBS_SIMPLE */ | style::kTabStop, false},
    {"LISTBOX", "ListBox", 0x1 /* LBS_NOTIFY */ | style::kBorder, false},
    {"SCROLLBAR", "ScrollBar", 0x0, false},
};

// Window classes that a CONTROL statement may name without quotes.
constexpr const char* kClassKeywords[] = {"Button",  "Edit",      "Static",
                                          "ListBox", "ScrollBar", "ComboBox"};

// Reads one file, with a method for each construct of the script. The methods consume exactly
// their own tokens, so the loops in Run, DialogOptions and Controls see the first token of the
// next item. An included file gets its own Parser, but symbols and resources go to the common
// result.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file, std::filesystem::path baseDir,
         const IncludeReader& readInclude, ResourceScript& out, int depth)
      : lex_(text, file),
        file_(file),
        baseDir_(std::move(baseDir)),
        readInclude_(readInclude),
        out_(out),
        depth_(depth) {}

  // The outermost level accepts directives, LANGUAGE lines and resources. A resource starts with a
  // number or a defined name, so a negative id cannot begin one.
  void Run() {
    for (;;) {
      Token t = lex_.Next();
      if (t.kind == Token::End) return;
      if (t.kind == Token::Directive) {
        Directive(t);
      } else if (IsWord(t, "LANGUAGE")) {
        SkipLine(t.line);
      } else if (t.kind == Token::Ident || t.kind == Token::Number) {
        Resource(t);
      } else {
        Fail(t.line, fmt::format("expected a resource, found {}", Shown(t)));
      }
    }
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& what) const { lex_.Fail(line, what); }

  // Drops the tokens that stand on the given line. They are still scanned, so an unreadable
  // character or an unclosed string on a skipped line remains an error.
  void SkipLine(int line) {
    while (lex_.Peek().kind != Token::End && lex_.Peek().line == line) lex_.Next();
  }

  Token Expect(char punct, const char* after) {
    Token t = lex_.Next();
    if (!IsPunct(t, punct)) Fail(t.line, fmt::format("missing '{}' after {}", punct, after));
    return t;
  }

  // Takes nothing when the character is absent. Optional trailing parts rely on this: if the comma
  // before a style is missing, the next Accept looks at the same token and fails too, so the
  // extended style is left at its default.
  bool Accept(char punct) {
    if (!IsPunct(lex_.Peek(), punct)) return false;
    lex_.Next();
    return true;
  }

  // ---- preprocessor

  void Directive(const Token& t) {
    // Everything below is a view into the token's text, which the caller must keep alive during
    // the call. Trimming after the '#' allows blanks before the directive's name.
    std::string_view body = Trim(std::string_view(t.text).substr(1));
    const std::vector<std::string_view> words = SplitWords(body);
    const std::string_view name = words.empty() ? std::string_view() : words[0];
    const std::string_view rest = Trim(body.substr(name.size()));
    if (name == "include") return Include(rest, t.line);
    if (name == "define") return Define(rest, t.line);
    if (name == "pragma") return;  // "once" and the like: nothing to do
    Fail(t.line, fmt::format("preprocessor directive '#{}' is not supported", name));
  }

  // Names in angle brackets are passed over, which is why the style names come from the table
  // above. A quoted name is resolved against the folder of the file that contains the #include,
  // not against that of the outermost script. The included text is parsed as top-level input even
  // when the #include stands inside a dialog, so it can hold directives and resources but no loose
  // control statements.
  void Include(std::string_view what, int line) {
    if (what.size() >= 2 && what.front() == '<' && what.back() == '>') return;  // the platform's
    if (what.size() < 2 || what.front() != '"' || what.back() != '"') {
      Fail(line, "#include needs a file name in quotes");
    }
    const std::string name(what.substr(1, what.size() - 2));
    if (depth_ >= kMaxIncludeDepth) {
      Fail(line, fmt::format("includes nest deeper than {} files at '{}'", kMaxIncludeDepth, name));
    }
    const std::filesystem::path path = baseDir_ / std::filesystem::path(name).make_preferred();
    std::optional<std::string> text = readInclude_(path);
    if (!text) Fail(line, fmt::format("cannot read the included file '{}'", name));
    // The nested parser holds only a view of the text, so the text must stay in this function
    // until Run has finished. Its base folder is that of the included file, which makes further
    // includes and image files relative to it.
    Parser nested(*text, path.string(), path.parent_path(), readInclude_, out_, depth_ + 1);
    nested.Run();
  }

  void Define(std::string_view rest, int line) {
    const std::vector<std::string_view> words = SplitWords(rest);
    if (words.empty()) Fail(line, "#define needs a name");
    const std::string name(words[0]);
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
      Fail(line, fmt::format("bad name '{}' after #define", name));
    }
    const std::string_view valueText = Trim(rest.substr(words[0].size()));
    long value = 1;  // a bare #define, as the compiler's -DNAME
    if (!valueText.empty()) {
      // A separate lexer confines the expression to the directive's line; with the main one, a
      // value could run on into the next statement. Anything left after the expression is an
      // error, so a value must be a whole numeric expression.
      Lexer sub(valueText, file_, line);
      value = Expression(sub, "the value of " + name);
      if (sub.Peek().kind != Token::End) {
        Fail(line, fmt::format("unexpected {} after the value of {}", Shown(sub.Peek()), name));
      }
    }
    // emplace leaves an existing entry alone. Repeating a definition with the same value is
    // allowed, so a header of plain defines may be included twice, but a different value is an
    // error.
    auto [it, inserted] = out_.symbols.emplace(name, value);
    if (!inserted && it->second != value) {
      Fail(line, fmt::format("{} is defined again as {} (it was {})", name, value, it->second));
    }
  }

  // ---- expressions

  long Primary(Lexer& lex, const std::string& what) {
    Token t = lex.Next();
    if (IsPunct(t, '-')) return -Primary(lex, what);
    if (IsPunct(t, '+')) return Primary(lex, what);
    if (IsPunct(t, '(')) {
      const long v = Expression(lex, what);
      Token close = lex.Next();
      if (!IsPunct(close, ')')) Fail(close.line, fmt::format("missing ')' in {}", what));
      return v;
    }
    if (t.kind == Token::Number) return t.value;
    if (t.kind == Token::Ident) {
      // The script's own symbols come first, so a #define with the name of a style replaces the
      // built-in value.
      if (auto s = out_.symbols.find(t.text); s != out_.symbols.end()) return s->second;
      if (auto v = StyleValue(t.text)) return static_cast<long>(*v);
      Fail(t.line, fmt::format("unknown name '{}' in {}", t.text, what));
    }
    Fail(t.line, fmt::format("missing {} (found {})", what, Shown(t)));
  }

  // The three operators have equal rank and are applied from left to right: 10 - 4 + 1 is 7, and 1
  // | 1 + 1 is 2. Parentheses change the order. The first token that is not an operator stays
  // unread for the caller.
  long Expression(Lexer& lex, const std::string& what) {
    long v = Primary(lex, what);
    for (;;) {
      // This refers to the lexer's reserve slot, so it must not be used in a branch once Next has
      // been called.
      const Token& op = lex.Peek();
      if (IsPunct(op, '|')) {
        lex.Next();
        v |= Primary(lex, what);
      } else if (IsPunct(op, '+')) {
        lex.Next();
        v += Primary(lex, what);
      } else if (IsPunct(op, '-')) {
        lex.Next();
        v -= Primary(lex, what);
      } else {
        return v;
      }
    }
  }

  long Number(const std::string& what) { return Expression(lex_, what); }

  int Coordinate(const std::string& what) {
    const long v = Number(what);
    // The limits are those of a signed 16-bit number, the type in which the platform's dialog
    // templates hold coordinates. Checking before the cast keeps a large value from being cut down
    // to a plausible one.
    if (v < -32768 || v > 32767)
      Fail(lex_.Peek().line, fmt::format("{} {} is out of range", what, v));
    return static_cast<int>(v);
  }

  // Gathers the bits named in a style list, where '+' joins just like '|' and NOT applies to the
  // one operand after it. Cleared bits are kept apart because the defaults are unknown here; the
  // caller merges them through Over.
  StyleBits Style(const std::string& what) {
    StyleBits bits;
    for (;;) {
      const bool negate = IsWord(lex_.Peek(), "NOT");
      if (negate) lex_.Next();
      const auto value = static_cast<DWORD>(Primary(lex_, what));
      (negate ? bits.cleared : bits.set) |= value;
      if (negate) bits.set &= ~value;
      if (!Accept('|') && !Accept('+')) return bits;
    }
  }

  // A resource or control id: a number or a name defined by the script's headers.
  std::pair<int, std::string> Id(const Token& t, const std::string& what) {
    // An id is a single token, with an optional minus before a number; unlike a coordinate it is
    // not an expression. The second part of the result keeps the symbol's name and is empty for a
    // number. Style names are not accepted as ids.
    if (t.kind == Token::Number) return {static_cast<int>(t.value), ""};
    if (t.kind == Token::Ident) {
      if (auto s = out_.symbols.find(t.text); s != out_.symbols.end()) {
        return {static_cast<int>(s->second), t.text};
      }
      Fail(t.line,
           fmt::format("unknown {} '{}' (not defined by an included header)", what, t.text));
    }
    if (IsPunct(t, '-')) {
      Token n = lex_.Next();
      if (n.kind == Token::Number) return {-static_cast<int>(n.value), ""};
    }
    Fail(t.line, fmt::format("missing {} (found {})", what, Shown(t)));
  }

  std::string String(const std::string& what) {
    Token t = lex_.Next();
    if (t.kind != Token::String) Fail(t.line, fmt::format("missing {} in quotes", what));
    return t.text;
  }

  // ---- resources

  void Resource(const Token& nameToken) {
    const int id = Id(nameToken, "resource id").first;
    Token type = lex_.Next();
    while (type.kind == Token::Ident && IsMemoryFlag(type.text)) type = lex_.Next();
    if (IsWord(type, "ICON") || IsWord(type, "BITMAP")) return Image(id, type, nameToken.line);
    if (IsWord(type, "DIALOGEX") || IsWord(type, "DIALOG")) {
      return Dialog(id, IsWord(type, "DIALOGEX"), nameToken.line);
    }
    if (type.kind == Token::Ident) {
      Fail(type.line, fmt::format("resource type '{}' is not supported (ICON, BITMAP, DIALOGEX, "
                                  "DIALOG)",
                                  type.text));
    }
    Fail(type.line, fmt::format("missing the resource type after resource {}", id));
  }

  static bool IsMemoryFlag(const std::string& word) {
    for (const char* f : kMemoryFlags) {
      if (EqualsNoCase(word, f)) return true;
    }
    return false;
  }

  void Image(int id, const Token& type, int line) {
    const bool icon = IsWord(type, "ICON");
    const char* kind = icon ? "icon" : "bitmap";
    const std::string name = String(fmt::format("the {} file name", kind));
    std::vector<ImageResource>& list = icon ? out_.icons : out_.bitmaps;
    // Ids are compared as numbers, so two different names with one value collide. Icons and
    // bitmaps have separate lists, so an icon and a bitmap may share an id.
    for (const ImageResource& r : list) {
      if (r.id == id)
        Fail(line, fmt::format("{} {} is defined twice (first at line {})", kind, id, r.line));
    }
    std::optional<std::filesystem::path> file = FindFileNoCase(baseDir_, name);
    if (!file) Fail(line, fmt::format("{} file '{}' not found", kind, name));
    list.push_back({id, *file, line});
  }

  void Dialog(int id, bool extended, int line) {
    if (const DialogTemplate* d = out_.Dialog(id)) {
      Fail(line, fmt::format("dialog {} is defined twice (first at line {})", id, d->line));
    }
    // The dialog is built in a local object and added only when complete. An #include among its
    // controls may add other dialogs to the list meanwhile, and a growing list would invalidate a
    // reference into it.
    DialogTemplate dlg;
    dlg.id = id;
    dlg.extended = extended;
    dlg.line = line;
    dlg.rect.x = Coordinate("the dialog's x");
    Expect(',', "the dialog's x");
    dlg.rect.y = Coordinate("the dialog's y");
    Expect(',', "the dialog's y");
    dlg.rect.cx = Coordinate("the dialog's width");
    Expect(',', "the dialog's width");
    dlg.rect.cy = Coordinate("the dialog's height");
    // Only DIALOGEX has a help id. It is read so that parsing can go on, and its value is dropped.
    if (extended && Accept(',')) Number("the help id");
    DialogOptions(dlg);
    Controls(dlg);
    out_.dialogs.push_back(std::move(dlg));
  }

  void DialogOptions(DialogTemplate& dlg) {
    // This default applies only if there is no STYLE line, because STYLE replaces the whole set
    // instead of adding to it.
    StyleBits styleBits{style::kPopup | style::kBorder | style::kSysMenu, 0};
    for (;;) {
      const Token t = lex_.Next();
      if (IsWord(t, "BEGIN") || IsPunct(t, '{')) break;
      if (IsWord(t, "STYLE")) {
        styleBits = Style("the dialog's style");
      } else if (IsWord(t, "EXSTYLE")) {
        dlg.exStyle = Style("the dialog's extended style").Over(0);
      } else if (IsWord(t, "CAPTION")) {
        dlg.caption = String("the caption");
      } else if (IsWord(t, "FONT")) {
        dlg.font = Font(dlg.extended);
      } else if (IsWord(t, "LANGUAGE") || IsWord(t, "CHARACTERISTICS") || IsWord(t, "VERSION") ||
                 IsWord(t, "MENU") || IsWord(t, "CLASS")) {
        SkipLine(t.line);
      } else if (t.kind == Token::Directive) {
        Directive(t);
      } else {
        Fail(t.line, fmt::format("expected BEGIN or a dialog option (STYLE, EXSTYLE, CAPTION, "
                                 "FONT), found {}",
                                 Shown(t)));
      }
    }
    // The style is settled after the last option so that the order of STYLE and CAPTION does not
    // matter. The caption bits are added after NOT has been applied, so a dialog with a non-empty
    // caption has them in any case.
    dlg.style = styleBits.Over(0);
    if (!dlg.caption.empty()) dlg.style |= style::kCaption;
  }

  DialogFont Font(bool extended) {
    DialogFont f;
    const long size = Number("the font size");
    if (size <= 0 || size > 72)
      Fail(lex_.Peek().line, fmt::format("font size {} is out of range", size));
    f.pointSize = static_cast<int>(size);
    Expect(',', "the font size");
    f.face = String("the font name");
    // A plain DIALOG has only size and name, so a further comma is left unread and DialogOptions
    // rejects it. For DIALOGEX each missing value keeps the default from DialogFont.
    if (extended && Accept(',')) {
      f.weight = static_cast<int>(Number("the font weight"));
      if (Accept(',')) f.italic = Number("the italic flag") != 0;
      if (Accept(',')) f.charset = static_cast<int>(Number("the character set"));
    }
    return f;
  }

  void Controls(DialogTemplate& dlg) {
    for (;;) {
      const Token t = lex_.Next();
      if (IsWord(t, "END") || IsPunct(t, '}')) return;
      // Without this test a missing END would be reported as a bad control statement, with no hint
      // of which dialog was left open.
      if (t.kind == Token::End) {
        Fail(t.line, fmt::format("missing END of dialog {} (begun at line {})", dlg.id, dlg.line));
      }
      if (t.kind == Token::Directive) {
        Directive(t);
        continue;
      }
      ControlTemplate c = Control(t);
      // The id -1 may occur any number of times, as is usual for labels that no code looks up.
      // Other ids must be unique within the dialog, because Find returns the first match and would
      // never reach a second one.
      if (c.id != -1) {
        if (const ControlTemplate* first = dlg.Find(c.id)) {
          Fail(t.line, fmt::format("control id {} appears twice in dialog {} (first at line {})",
                                   c.id, dlg.id, first->line));
        }
      }
      dlg.controls.push_back(std::move(c));
    }
  }

  ControlTemplate Control(const Token& keyword) {
    if (keyword.kind != Token::Ident) {
      Fail(keyword.line, fmt::format("expected a control statement, found {}", Shown(keyword)));
    }
    ControlTemplate c;
    c.line = keyword.line;
    if (IsWord(keyword, "CONTROL")) return GenericControl(c);
    if (IsWord(keyword, "ICON")) return IconControl(c);
    for (const StatementDef& s : kStatements) {
      if (!IsWord(keyword, s.keyword)) continue;
      c.className = s.className;
      if (s.hasText) {
        c.text = String(fmt::format("the text of the {}", s.keyword));
        Expect(',', "the control's text");
      }
      // Fills the id and the name it was written as together; Rect and the optional styles then
      // follow in the order of the statement.
      std::tie(c.id, c.idName) = Id(lex_.Next(), "control id");
      Expect(',', "the control id");
      Rect(c);
      StyleBits bits;
      if (Accept(',')) bits = Style("the control's style");
      if (Accept(',')) c.exStyle = Style("the control's extended style").Over(0);
      c.style = bits.Over(style::kChild | style::kVisible | s.style);
      return c;
    }
    Fail(keyword.line, fmt::format("unknown control statement '{}'", keyword.text));
  }

  void Rect(ControlTemplate& c) {
    c.rect.x = Coordinate("the control's x");
    Expect(',', "the control's x");
    c.rect.y = Coordinate("the control's y");
    Expect(',', "the control's y");
    c.rect.cx = Coordinate("the control's width");
    Expect(',', "the control's width");
    c.rect.cy = Coordinate("the control's height");
  }

  // Text or an image's resource id (a static icon's text names its icon).
  std::string TextOrId() {
    Token t = lex_.Next();
    if (t.kind == Token::String) return t.text;
    if (t.kind == Token::Number || t.kind == Token::Ident) {
      // A number or symbol is stored as decimal text: a symbol with the value 101 gives "101". The
      // quoted text "101" gives the same result, so the two forms cannot be told apart afterwards.
      return std::to_string(Id(t, "image id").first);
    }
    Fail(t.line, fmt::format("missing the control's text (found {})", Shown(t)));
  }

  // Here class and style come before the rectangle, and the style is required. Only the child and
  // visible bits are added, so a tab stop has to be written out: BS_AUTOCHECKBOX | WS_TABSTOP
  // becomes 0x50010003.
  ControlTemplate GenericControl(ControlTemplate& c) {
    c.text = TextOrId();
    Expect(',', "the control's text");
    std::tie(c.id, c.idName) = Id(lex_.Next(), "control id");
    Expect(',', "the control id");
    const Token cls = lex_.Next();
    // A quoted class name is taken as it stands, whatever it is. Without quotes only the names in
    // kClassKeywords are accepted, and the table's spelling is stored.
    if (cls.kind == Token::String) {
      c.className = cls.text;
    } else {
      for (const char* k : kClassKeywords) {
        if (IsWord(cls, k)) c.className = k;
      }
      if (c.className.empty())
        Fail(cls.line, fmt::format("missing the window class (found {})", Shown(cls)));
    }
    Expect(',', "the window class");
    const StyleBits bits = Style("the control's style");
    Expect(',', "the control's style");
    Rect(c);
    if (Accept(',')) c.exStyle = Style("the control's extended style").Over(0);
    c.style = bits.Over(style::kChild | style::kVisible);
    return c;
  }

  ControlTemplate IconControl(ControlTemplate& c) {
    c.className = "Static";
    c.text = TextOrId();
    Expect(',', "the icon");
    std::tie(c.id, c.idName) = Id(lex_.Next(), "control id");
    Expect(',', "the control id");
    c.rect.x = Coordinate("the control's x");
    Expect(',', "the control's x");
    c.rect.y = Coordinate("the control's y");
    StyleBits bits;
    // Width and height may be left out together, and both are then zero. A style can only follow
    // when they are present, since the first number after the position is read as the width.
    if (Accept(',')) {
      c.rect.cx = Coordinate("the control's width");
      Expect(',', "the control's width");
      c.rect.cy = Coordinate("the control's height");
      if (Accept(',')) bits = Style("the control's style");
      if (Accept(',')) c.exStyle = Style("the control's extended style").Over(0);
    }
    c.style = bits.Over(style::kChild | style::kVisible | style::kStaticIcon);
    return c;
  }

  Lexer lex_;
  const std::string file_;
  std::filesystem::path baseDir_;
  const IncludeReader& readInclude_;
  // Shared by the outer parser and the nested ones. This is how a header's symbols reach the
  // script that includes it, and how the header sees symbols defined before it.
  ResourceScript& out_;
  int depth_;
};

// The file's text, or nothing when there is no such file.
std::optional<std::string> ReadIfThere(const std::filesystem::path& file) {
  // With an error code the test reports failure as false instead of throwing. A missing file or a
  // folder thus yields nothing, and the caller words the error for its own case.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return ReadWholeFile(file, "resource file");
}

}  // namespace

// ---- the template types ------------------------------------------------------------

ControlKind ControlTemplate::Kind() const {
  if (EqualsNoCase(className, "Button")) {
    // A button's type is a number in the low four bits, not a set of flags, so it has to be masked
    // and compared as a whole. The style 0x50010003 gives type 3, a check box; a push-like bit
    // (0x1000) does not change the answer.
    switch (style & style::kButtonTypeMask) {
      case style::kPushButton:
      case style::kDefPushButton:
        return ControlKind::PushButton;
      case style::kCheckBox:
      case style::kAutoCheckBox:
      case style::k3State:
      case style::kAuto3State:
        return ControlKind::CheckBox;
      case style::kRadioButton:
      case style::kAutoRadioButton:
        return ControlKind::RadioButton;
      case style::kGroupBox:
        return ControlKind::GroupBox;
      default:
        return ControlKind::Other;
    }
  }
  if (EqualsNoCase(className, "Static")) return ControlKind::Static;
  if (EqualsNoCase(className, "Edit")) return ControlKind::Edit;
  if (EqualsNoCase(className, "ComboBox")) return ControlKind::ComboBox;
  if (EqualsNoCase(className, "msctls_updown32")) return ControlKind::UpDown;
  return ControlKind::Other;
}

bool ControlTemplate::IsAutomatic() const {
  if (!EqualsNoCase(className, "Button")) return false;
  const DWORD type = style & style::kButtonTypeMask;
  return type == style::kAutoCheckBox || type == style::kAuto3State ||
         type == style::kAutoRadioButton;
}

// Returns the first control with the id, or null. With -1 that is merely the first of possibly
// many. The pointer is valid until the control list changes.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
  for (const ControlTemplate& c : controls) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

const DialogTemplate* ResourceScript::Dialog(int id) const {
  for (const DialogTemplate& d : dialogs) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

namespace {
// The parser refuses duplicate ids within a list, so the first match is the only one in a parsed
// script. The result points into the list and is null if the id is absent.
const ImageResource* FindImage(const std::vector<ImageResource>& list, int id) {
  for (const ImageResource& r : list) {
    if (r.id == id) return &r;
  }
  return nullptr;
}
}  // namespace

const ImageResource* ResourceScript::Icon(int id) const { return FindImage(icons, id); }
const ImageResource* ResourceScript::Bitmap(int id) const { return FindImage(bitmaps, id); }

// Knows only names from #define lines, not the built-in styles, and is sensitive to case. A symbol
// may have the value 0, so test whether there is a result before looking at the number.
std::optional<long> ResourceScript::Symbol(const std::string& name) const {
  auto it = symbols.find(name);
  if (it == symbols.end()) return std::nullopt;
  return it->second;
}

// ---- reading -----------------------------------------------------------------------

ResourceScript ParseResourceScript(std::string_view text, const std::string& fileName,
                                   const std::filesystem::path& baseDir,
                                   const IncludeReader& readInclude) {
  // The parser fills this object in place. If it throws, the half-filled script is discarded with
  // it, so a caller never receives part of a script.
  ResourceScript script;
  script.file = fileName;
  Parser parser(text, fileName, baseDir, readInclude, script, 0);
  parser.Run();
  return script;
}

ResourceScript LoadResourceScript(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadIfThere(file);
  if (!text) throw InputError(Diagnostic{file.string(), 0, "cannot open the resource script"});
  return ParseResourceScript(*text, file.string(), file.parent_path(), ReadIfThere);
}

}  // namespace sim
