#include "console/web/browser_keys.h"

#include <array>

#include "text/cp437.h"

namespace orv {

namespace {

using namespace browser_mod;

constexpr KeyEvent kNoCode{0, 0};

// The keys with codes of their own, by the browser's name; what each gives with a modifier is the
// PC's (console/pc_keys.h).
struct NamedKey {
  std::string_view name;
  PcKey key;
};
constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"ArrowUp", pc_key::kUp},
    {"ArrowDown", pc_key::kDown},
    {"ArrowLeft", pc_key::kLeft},
    {"ArrowRight", pc_key::kRight},
    {"Home", pc_key::kHome},
    {"End", pc_key::kEnd},
    {"PageUp", pc_key::kPgUp},
    {"PageDown", pc_key::kPgDn},
    {"Insert", pc_key::kIns},
    {"Delete", pc_key::kDel},
    {"Tab", pc_key::kTab},
    {"Escape", pc_key::kEsc},
    {"Backspace", pc_key::kBackspace},
    {"Enter", pc_key::kEnter},
}};

// Ctrl+Tab and Ctrl+PgUp, Ctrl+PgDn go from tab to tab; F11 and F12 are full screen and the
// developer tools.
bool BrowsersOwn(std::string_view name, unsigned mods) {
  if (mods & kCtrl) return name == "Tab" || name == "PageUp" || name == "PageDown";
  return false;
}

// The character a physical key gives on a US keyboard, which is what the PC's Alt codes and its
// control codes are numbered by; 0 for any other key.
char UsCharOf(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) return code[3];
  if (code.size() == 6 && code.starts_with("Digit")) return code[5];
  struct Named {
    std::string_view code;
    char ch;
  };
  constexpr std::array<Named, 11> kPunctuation = {{
      {"Minus", '-'},
      {"Equal", '='},
      {"BracketLeft", '['},
      {"BracketRight", ']'},
      {"Semicolon", ';'},
      {"Quote", '\''},
      {"Backquote", '`'},
      {"Backslash", '\\'},
      {"Comma", ','},
      {"Period", '.'},
      {"Slash", '/'},
  }};
  for (const Named& n : kPunctuation) {
    if (n.code == code) return n.ch;
  }
  return 0;
}

// "F1" to "F12", or 0.
int FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

std::optional<KeyEvent> FunctionKey(int n, unsigned mods) {
  if (n >= 11) return std::nullopt;
  return pc_key::F(n).With(static_cast<uint8_t>(mods & (kShift | kAlt | kCtrl)));
}

// Ctrl with a character key: the letters give 1 to 26 and a few punctuation keys the rest of the
// control codes, as on the PC. Ctrl+Shift+letter, Ctrl+Tab and the zoom keys are the browser's.
std::optional<KeyEvent> ControlChar(char32_t ch, std::string_view code, unsigned mods) {
  char c = ch < 0x80 ? static_cast<char>(ch) : 0;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter && UsCharOf(code) >= 'A' && UsCharOf(code) <= 'Z') c = UsCharOf(code);  // non-Latin
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    if (mods & kShift) return std::nullopt;
    return Plain(key::Ctrl(c));
  }
  switch (c) {
    case '+':
    case '=':
    case '-':
    case '0': return std::nullopt;  // zoom
    case '[': return Plain(0x1B);
    case '\\': return Plain(0x1C);
    case ']': return Plain(0x1D);
    case '6':
    case '^': return Plain(0x1E);
    case '_': return Plain(0x1F);
    default: return kNoCode;
  }
}

std::optional<KeyEvent> CharacterKey(std::string_view key, std::string_view code, unsigned mods) {
  const Utf8Step step = DecodeUtf8(key);
  if (step.length != key.size()) return std::nullopt;  // a name of more than one character
  const char32_t ch = step.cp;
  // AltGr composes a character of its own; on some systems it also reports Ctrl and Alt.
  const bool composed = (mods & kAltGraph) || ((mods & kCtrl) && (mods & kAlt));
  if (!composed && (mods & kCtrl)) return ControlChar(ch, code, mods);
  if (!composed && (mods & kAlt)) {
    char c = UsCharOf(code);
    if (c == 0 && ch < 0x80) c = static_cast<char>(ch);
    const uint8_t alt = scan::Alt(c);
    return alt != 0 ? Extended(alt) : kNoCode;
  }
  if (ch == 0x7F) return Plain(key::kBackspace);
  const auto byte = Cp437FromUnicode(ch);
  return byte && *byte != 0 ? Plain(*byte) : kNoCode;
}

// Some engines name no key for a combination they do not map (WebKit gives Shift+Tab as
// "Unidentified"); the physical key then says which it was. The named keys and F1 to F12 have
// codes of the same names, and the keypad's Enter one of its own.
std::string_view NameOf(std::string_view key, std::string_view code) {
  if (!key.empty() && key != "Unidentified") return key;
  if (code == "NumpadEnter") return "Enter";
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == code) return code;
  }
  return FunctionKeyNumber(code) ? code : key;
}

}  // namespace

std::optional<KeyEvent> KeyFromBrowser(std::string_view browserKey, std::string_view code,
                                       unsigned modifiers) {
  if (modifiers & kMeta) return std::nullopt;
  const std::string_view key = NameOf(browserKey, code);
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != key) continue;
    if (BrowsersOwn(key, modifiers)) return std::nullopt;
    return k.key.With(static_cast<uint8_t>(modifiers & (kShift | kAlt | kCtrl)));
  }
  if (const int n = FunctionKeyNumber(key)) return FunctionKey(n, modifiers);
  return CharacterKey(key, code, modifiers);
}

}  // namespace orv
