/*
 * Finds functions declared in the host headers whose names the module's code does not contain.
 * Each header is stripped of comments, literal contents and preprocessor lines, cut into tokens
 * and walked scope by scope to collect declarations without a body. The module's sources are
 * reduced to one set of identifiers, and declarations whose name is in that set are dropped. The
 * match is by bare name, without class, overload or call syntax. Blanking comes before tokenizing
 * so that stray braces and semicolons cannot upset the walk.
 */
#include "tools/host_usage.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>

#include "tools/source_tree.h"

namespace fs = std::filesystem;

namespace treecheck {

namespace {

struct Token {
  std::string text;
  int line;
};

// The cast matters because isalpha is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifier(const std::string& t) { return !t.empty() && IsIdentifierStart(t[0]); }

// Preprocessor lines (with their continuations) carry no declarations: blanked.
std::string BlankPreprocessor(std::string text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t first = text.find_first_not_of(" \t", i);
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    // On a blank line the search stops at the newline itself, so first equals end and the line is
    // left alone.
    if (first != std::string::npos && first < end && text[first] == '#') {
      // end stands on a newline. While the character before it is a backslash the directive goes
      // on, so end moves to the next newline, or to the end of the text.
      while (end > i && end < text.size() && text[end - 1] == '\\') {
        const size_t more = text.find('\n', end + 1);
        end = more == std::string::npos ? text.size() : more;
      }
      for (size_t k = i; k < end; ++k) {
        // Newlines stay, because Tokens counts them to give each declaration its line.
        if (text[k] != '\n') text[k] = ' ';
      }
    }
    i = end + 1;
  }
  return text;
}

// Cuts the text into words, quoted literals, "::" and single characters. Words may start with a
// digit, so numbers become tokens too, and 1.5 gives three: 1, the point and 5.
std::vector<Token> Tokens(const std::string& text) {
  std::vector<Token> tokens;
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (IsIdentifierChar(c)) {
      size_t end = i;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      tokens.push_back({text.substr(i, end - i), line});
      i = end;
    } else if (c == '"' || c == '\'') {
      size_t end = text.find(c, i + 1);  // contents are blanked: no escapes left
      end = end == std::string::npos ? text.size() : end + 1;
      tokens.push_back({text.substr(i, end - i), line});
      i = end;
    } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
      // Kept as one token so that a lone ':' can mark an access label in Scope.
      tokens.push_back({"::", line});
      i += 2;
    } else {
      tokens.push_back({std::string(1, c), line});
      ++i;
    }
  }
  return tokens;
}

// Splits the headers' tokens into declarations at namespace and class scope, skipping
// every body; calls `declaration` with the tokens of each one, the class around it and
// whether it ended in a body.
class DeclarationWalker {
 public:
  // Keeps references to the tokens and the output, so both must outlive the walker. The cursor is
  // not reset, so a walker serves for one run.
  DeclarationWalker(const std::vector<Token>& tokens, std::vector<HostDeclaration>& out,
                    const std::string& file)
      : t_(tokens), out_(out), file_(file) {}

  void Run() { Scope(""); }

 private:
  // Reads declarations until the closing brace of this scope (or the end).
  void Scope(const std::string& className) {
    std::vector<Token> statement;
    while (i_ < t_.size()) {
      const Token& tok = t_[i_++];
      // The matching '{' was consumed by the caller. Braces of nested scopes and bodies are
      // consumed in Open, so a '}' seen here closes this scope.
      if (tok.text == "}") return;
      if (tok.text == ";") {
        Declaration(statement, className, false);
        statement.clear();
      } else if (tok.text == ":" && statement.size() == 1 &&
                 (statement[0].text == "public" || statement[0].text == "protected" ||
                  statement[0].text == "private")) {
        // Drops the label, which would otherwise become the first token of the next declaration.
        // The ':' of a constructor such as V() : x(0) has more than one token before it and is
        // kept.
        statement.clear();
      } else if (tok.text == "{") {
        Open(statement, className);
      } else {
        statement.push_back(tok);
      }
    }
  }

  void Open(std::vector<Token>& statement, const std::string& className) {
    const std::string first = statement.empty() ? "" : statement[0].text;
    if (first == "namespace" || first == "extern") {
      // A namespace or linkage block keeps the outer class name, so its name does not appear in
      // the scope of a declaration.
      Scope(className);
      statement.clear();
      return;
    }
    // A parenthesis before the brace means a function that returns a class type, as in struct V
    // Make() {, and not a class body.
    const size_t paren = FirstParen(statement);
    const bool isClass = (first == "class" || first == "struct" || first == "union") &&
                         paren == std::string::npos && statement.size() >= 2;
    if (isClass) {
      // The second token is the class name, also when a base list follows it.
      Scope(statement[1].text);
      statement.clear();  // what follows the body up to ';' (a variable) is no function
      SkipTo(";");
      return;
    }
    SkipBody();
    // `T x = {...}` and `T x{...}` are initializers; any other body after a parameter list is
    // a function's.
    const bool initializer = statement.empty() || statement.back().text == "=";
    if (paren != std::string::npos && !initializer) {
      Declaration(statement, className, true);  // a function defined here
      // A function body needs no ';' after it, so without this its tokens would run into the next
      // declaration.
      statement.clear();
    }
    // An initializer or an enum body: the statement runs on to its ';'.
  }

  // Takes the token before the first '(' as the name. In double oapiUsed(int a) the parenthesis is
  // token 2 and the name token 1. VESSEL(int h) has it at token 1 and is dropped as a constructor.
  void Declaration(const std::vector<Token>& s, const std::string& className, bool hasBody) {
    if (s.empty() || hasBody) return;
    static const std::set<std::string> kNotFunctions = {
        "typedef", "using", "friend", "static_assert", "enum", "template", "class", "struct"};
    if (kNotFunctions.count(s[0].text)) return;
    const size_t paren = FirstParen(s);
    if (paren == std::string::npos || paren < 2) return;  // no return type: a constructor
    const Token& name = s[paren - 1];
    // Drops operators such as operator=, where the token before '(' is a symbol, and constructors
    // that have a specifier in front, such as explicit.
    if (!IsIdentifier(name.text) || name.text == className) return;
    const std::string& before = s[paren - 2].text;
    if (before == "operator" || before == "~" || name.text == "operator") return;
    // Looks only before the parenthesis, so the "= 0" of a pure virtual method does not exclude
    // it.
    if (Has(s, "=", 0, paren)) return;  // a variable with an initializer
    if (EndsWith(s, {"=", "delete"}) || EndsWith(s, {"=", "default"})) return;
    HostDeclaration d;
    d.file = file_;
    // The line of the name, which can lie below the line where the return type starts.
    d.line = name.line;
    d.name = name.text;
    d.scope = className;
    // Changes only the wording of the report; callbacks are matched by name like the rest.
    d.callback = Has(s, "virtual", 0, paren) && name.text.rfind("clbk", 0) == 0;
    out_.push_back(d);
  }

  static size_t FirstParen(const std::vector<Token>& s) {
    for (size_t k = 0; k < s.size(); ++k) {
      if (s[k].text == "(") return k;
    }
    return std::string::npos;
  }
  static bool Has(const std::vector<Token>& s, const char* text, size_t from,
                  size_t to = std::string::npos) {
    for (size_t k = from; k < s.size() && k < to; ++k) {
      if (s[k].text == text) return true;
    }
    return false;
  }
  static bool EndsWith(const std::vector<Token>& s, const std::vector<std::string>& tail) {
    // Guards the subtraction below, which would step before the first token of a shorter
    // statement.
    if (s.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), s.end() - static_cast<long>(tail.size()),
                      [](const std::string& a, const Token& b) { return a == b.text; });
  }
  void SkipBody() {
    // Starts at depth 1 because Scope has already consumed the '{'. The last increment leaves the
    // cursor just after the matching '}'.
    for (int depth = 1; i_ < t_.size() && depth > 0; ++i_) {
      if (t_[i_].text == "{") ++depth;
      if (t_[i_].text == "}") --depth;
    }
  }
  void SkipTo(const char* text) {
    while (i_ < t_.size() && t_[i_].text != text) ++i_;
    if (i_ < t_.size()) ++i_;
  }

  const std::vector<Token>& t_;
  std::vector<HostDeclaration>& out_;
  std::string file_;
  // One cursor for all nested scopes: when an inner Scope returns, the outer one goes on right
  // after its '}'.
  size_t i_ = 0;
};

std::set<std::string> IdentifiersIn(const std::string& text) {
  std::set<std::string> names;
  for (size_t i = 0; i < text.size();) {
    // A name must not begin in the middle of a word, so the x1F in 0x1F is not taken as an
    // identifier.
    if (IsIdentifierStart(text[i]) && (i == 0 || !IsIdentifierChar(text[i - 1]))) {
      size_t end = i;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      names.insert(text.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return names;
}

}  // namespace

std::vector<HostDeclaration> ReadHostDeclarations(const fs::path& root) {
  std::vector<std::string> headers;
  // A tree without a host folder gives an empty list instead of an exception from the iterator.
  if (fs::is_directory(root / "host")) {
    for (const auto& entry : fs::recursive_directory_iterator(root / "host")) {
      if (entry.is_regular_file() && entry.path().extension() == ".h") {
        headers.push_back(entry.path().lexically_relative(root).generic_string());
      }
    }
  }
  // Directory iteration has no specified order; sorting keeps the report the same from run to run.
  std::sort(headers.begin(), headers.end());
  std::vector<HostDeclaration> declarations;
  for (const std::string& header : headers) {
    const std::string code = BlankPreprocessor(BlankComments(ReadText(root / header), true));
    const std::vector<Token> tokens = Tokens(code);
    DeclarationWalker(tokens, declarations, header).Run();
  }
  return declarations;
}

std::vector<std::string> ModuleFolders(const fs::path& root) {
  static const char* const kNotModule[] = {"host", "sim", "app", "meshes"};
  std::vector<std::string> folders = ProductFolders(root);
  std::erase_if(folders, [](const std::string& f) {
    return std::find(std::begin(kNotModule), std::end(kNotModule), f) != std::end(kNotModule);
  });
  return folders;
}

std::vector<HostDeclaration> UnusedHostDeclarations(const fs::path& root) {
  std::set<std::string> used;
  for (const std::string& file : ProductSources(root, ModuleFolders(root))) {
    // Preprocessor lines stay in here, unlike in the headers, so a name used only inside a module
    // macro still counts as used. Names in comments and string literals do not.
    used.merge(IdentifiersIn(BlankComments(ReadText(root / file), true)));
  }
  std::vector<HostDeclaration> unused = ReadHostDeclarations(root);
  // Compares the name without its scope, so a method counts as used when the module mentions the
  // same name for another class.
  std::erase_if(unused, [&](const HostDeclaration& d) { return used.count(d.name) > 0; });
  return unused;
}

int ReportUnusedHostDeclarations(const fs::path& root, std::ostream& out) {
  const std::vector<HostDeclaration> unused = UnusedHostDeclarations(root);
  for (const HostDeclaration& d : unused) {
    const std::string name = d.scope.empty() ? d.name : d.scope + "::" + d.name;
    out << d.file << ":" << d.line << ": " << name << " is declared but the module never "
        << (d.callback ? "overrides it" : "calls it") << "\n";
  }
  // The count doubles as the verdict: 0 means that nothing was printed.
  return static_cast<int>(unused.size());
}

}  // namespace treecheck
